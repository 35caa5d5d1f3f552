// A real nats-server for tests and benchmarks: the loopback server the CTest
// fixture started (its URL in a file), or a private one started here on a
// free loopback port, for cases that stop the server or need its settings.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

// The URL in DIR/url, written by the fixture's start step; empty when none.
inline std::string fixtureServerUrl(const std::string& dir) {
    std::ifstream in(dir + "/url");
    std::string url;
    std::getline(in, url);
    return url;
}

inline std::string natsServerBinary() {
    for (const char* p : {"/usr/sbin/nats-server", "/usr/bin/nats-server"})
        if (access(p, X_OK) == 0) return p;
    return "nats-server";
}

// Starts a process; its pid, or -1. A named output file (made or emptied)
// takes the process's standard output or error; an empty name leaves it
// this process's own.
inline pid_t spawnProcess(const std::vector<std::string>& argv, const std::string& stdoutFile = "",
                          const std::string& stderrFile = "") {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (!stdoutFile.empty())
        posix_spawn_file_actions_addopen(&files, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!stderrFile.empty())
        posix_spawn_file_actions_addopen(&files, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return failed ? -1 : pid;
}

// The exit status of a started process once it ends within the time (128 +
// the signal when one ended it), and pid becomes -1; -1 when it has not
// ended by then.
inline int waitForExit(pid_t& pid, std::chrono::milliseconds most,
                       std::chrono::milliseconds poll = std::chrono::milliseconds(20)) {
    const auto until = std::chrono::steady_clock::now() + most;
    while (pid > 0 && std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(poll);
    }
    return -1;
}

class NatsServerProcess {
public:
    // conf: a nats-server configuration file; extra: more command-line options.
    explicit NatsServerProcess(const std::string& conf, std::vector<std::string> extra = {}) {
        char tmpl[] = "/tmp/tarvolin-nats-XXXXXX";
        dir_ = mkdtemp(tmpl) ? tmpl : "/tmp";
        std::vector<std::string> argv = {
            natsServerBinary(), "-c", conf, "-a", "127.0.0.1", "-p", "-1", "--ports_file_dir", dir_, "-l",
            dir_ + "/nats.log"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        pid_ = spawnProcess(argv);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && url_.empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::error_code ec;
            for (auto& e : std::filesystem::directory_iterator(dir_, ec)) {
                if (e.path().extension() != ".ports") continue;
                std::ifstream in(e.path());
                std::stringstream ss;
                ss << in.rdbuf();
                std::smatch m;
                std::string text = ss.str();
                if (std::regex_search(text, m, std::regex("\"((?:nats|tls)://[^\"]+)\""))) url_ = m[1];
            }
        }
    }
    ~NatsServerProcess() {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& url() const { return url_; }
    // Stops the server as an operator would (SIGTERM) and waits for it.
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    std::string dir_;
    std::string url_;
    pid_t pid_ = -1;
};

}  // namespace test_support
