// Runs the desktop program itself (build/bin/tarvolin) as a separate process
// under SDL's dummy drivers, in a scratch folder of its own, and hands back
// its exit status and what it wrote to stderr.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/read_file.h"

namespace program_test {

struct RunResult {
    int status = -1;
    std::string err;
};

// env: a prefix for the shell such as "cd DIR && env -u DISPLAY"; it runs
// after the dummy drivers are set, so it may unset or change them.
inline RunResult runProgram(const std::string& args, const std::string& env = "") {
    std::string errFile = "/tmp/tarvolin-desktop-test-" + std::to_string(getpid()) + ".err";
    std::string cmd = "export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy; " + env + " " +
                      std::string(TARVOLIN_BIN_DIR) + "/tarvolin " + args + " >/dev/null 2>" + errFile;
    RunResult r;
    int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.err = test_support::readFile(errFile);
    std::remove(errFile.c_str());
    return r;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvolin-prog-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { (void)std::system(("rm -rf '" + dir + "'").c_str()); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }
    std::string dir;
};

}  // namespace program_test
