#pragma once

// A command-line program running in the background as a user starts it,
// its output in files of a directory of the test's own, so that the test
// can act on it (a window it shows) while it runs.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class BackgroundCommand {
public:
    // leaks: lines of a LeakSanitizer suppression file for what the
    // libraries it runs on keep for the life of the process.
    BackgroundCommand(const std::string& program, const std::string& dir, const std::vector<std::string>& args,
                      const std::string& leaks)
        : out(dir + "/out"), err(dir + "/err")
    {
        const std::string suppressions = dir + "/lsan.supp";
        std::ofstream(suppressions) << leaks;
        const std::string lsan = "suppressions=" + suppressions + ":print_suppressions=0";
        // An earlier run's lines are not this one's.
        unlink(out.c_str());
        unlink(err.c_str());
        pid = fork();
        if (pid == 0) {
            setenv("LSAN_OPTIONS", lsan.c_str(), 1);
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~BackgroundCommand()
    {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    BackgroundCommand(const BackgroundCommand&) = delete;
    BackgroundCommand& operator=(const BackgroundCommand&) = delete;

    // The exit status, or -1 when it has not ended within 10 s.
    int wait()
    {
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    // Its first line, once it has written one; empty after 10 s.
    std::string firstLine() const
    {
        for (int i = 0; i < 1000; ++i) {
            const std::string text = output();
            const std::string::size_type end = text.find('\n');
            if (end != std::string::npos)
                return text.substr(0, end);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    std::string output() const { return slurp(out); }
    std::string errors() const { return slurp(err); }
    pid_t id() const { return pid; }

    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string out, err;
    pid_t pid = -1;
    bool exited = false;
};
