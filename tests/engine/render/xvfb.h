#pragma once
// Gives GL tests a display: the one in DISPLAY if SDL can use it, else a private Xvfb
// started here (and stopped at exit). False when neither works.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/window/window.h"

namespace test_display {

inline pid_t& xvfb_pid() {
    static pid_t pid = 0;
    return pid;
}

inline void stop_xvfb() {
    if (xvfb_pid() > 0) {
        kill(xvfb_pid(), SIGTERM);
        waitpid(xvfb_pid(), nullptr, 0);
        xvfb_pid() = 0;
    }
}

inline bool ensure() {
    static int state = -1;
    if (state >= 0) return state == 1;
    if (engine::display_available()) return (state = 1) == 1;
    int fds[2];
    if (pipe(fds) != 0) return (state = 0) == 1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return (state = 0) == 1;
    }
    xvfb_pid() = pid;
    std::atexit(stop_xvfb);
    std::string num;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') num += c;
    close(fds[0]);
    if (num.empty()) {
        stop_xvfb();
        return (state = 0) == 1;
    }
    setenv("DISPLAY", (":" + num).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return (state = engine::display_available() ? 1 : 0) == 1;
}

}  // namespace test_display
