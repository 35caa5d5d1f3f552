// xdg-open through fork/exec.
#include "platform/desktop/host/UrlOpener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace desktop_host {

// Vets a link and hands it to xdg-open in a child process. openWebLink runs isWebLink first, then
// forks; the calling thread blocks in waitpid until the child ends, and only exit status 0 counts
// as success.
bool isWebLink(const std::string& link) {
    if (link.size() > 2048) return false;
    std::string lower;
    for (char c : link) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    size_t rest;
    if (lower.rfind("https://", 0) == 0)
        rest = 8;
    else if (lower.rfind("http://", 0) == 0)
        rest = 7;
    else
        return false;
    if (link.size() == rest) return false;
    for (unsigned char c : link)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

bool openWebLink(const std::string& link) {
    if (!isWebLink(link)) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The child keeps no stdio of ours; only exec-safe calls from here on.
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(link.c_str()), nullptr};
        execvp("xdg-open", argv);
        // Reached only when execvp fails; 127 makes the parent's check return false, and _exit
        // skips the exit handlers inherited from the parent.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait; retrying still reaps the child.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace desktop_host
