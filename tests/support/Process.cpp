/*
 * Start spawns a program on three pipes and hands their near ends to a pump thread, which feeds
 * the input and collects the output into the heap-held result; Fork copies this process with
 * neither pipes nor pump. Wait reaps the child, joins the pump and only then moves the result out,
 * since the pump writes into it until its pipes close. The destructor kills and reaps a child
 * nobody waited for.
 */
#include "tests/support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace qv::test {
namespace {

// O_CLOEXEC leaves a spawned program only the copies made onto 0, 1 and 2; a stray write end held
// open there would delay end of file. Start and Pump do the closing.
struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        read = fds[0];
        write = fds[1];
    }
};

std::vector<std::string> Environment(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // A changed name is dropped here whether it is to be set or removed; the loop below adds
        // back those with a value. Inherited A=1 with A mapped to 2 gives a single A=2.
        if (changes.count(entry.substr(0, entry.find('='))) == 0) env.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (value) env.push_back(name + "=" + *value);
    }
    return env;
}

// The pointers lead into `strings`, which must outlive them unchanged; the final null ends the
// list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Writes `input` to `in` and reads `out` and `err` until both close.
void Pump(int in, std::string input, int out, int err, std::string& outText, std::string& errText) {
    std::size_t written = 0;
    if (input.empty()) {
        ::close(in);
        in = -1;
    }
    char buffer[65536];
    while (out >= 0 || err >= 0 || in >= 0) {
        // poll ignores negative descriptors, so a closed stream can keep its slot.
        pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? out : err;
            if (fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? outText : errText).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fd);
                fd = -1;
            }
        }
        if (in >= 0 && fds[2].revents != 0) {
            bool done = (fds[2].revents & POLLOUT) == 0;  // the program closed its input
            if (!done) {
                // A short write only advances `written`, and the rest goes after the next poll.
                // EINTR and EAGAIN retry too; another error, such as EPIPE, ends the feeding.
                const ssize_t n = ::write(in, input.data() + written, input.size() - written);
                if (n > 0) written += static_cast<std::size_t>(n);
                done = written == input.size() || (n < 0 && errno != EINTR && errno != EAGAIN);
            }
            if (done) {
                ::close(in);
                in = -1;
            }
        }
    }
}

}  // namespace

Process Process::Start(const std::vector<std::string>& argv, const ProcessOptions& options) {
    if (argv.empty()) throw std::invalid_argument("a process needs a program");
    std::vector<std::string> args = argv, env = Environment(options.env);
    std::vector<char*> argp = Pointers(args), envp = Pointers(env);
    Pipe in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    // When joined, nothing writes to the err pipe, so the pump meets its end of file once the
    // parent's copy is closed below.
    posix_spawn_file_actions_adddup2(&actions, options.joinErrToOut ? out.write : err.write, 2);
    // This process ignores SIGPIPE (below); the program gets the default, as from a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    Process p;
    const int rc = ::posix_spawn(&p.pid_, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copies of the child's ends, or the pump would never see end of file
    // on the outputs.
    for (int fd : {in.read, out.write, err.write}) ::close(fd);
    if (rc != 0) {
        // With pid_ at -1, Wait has nothing to reap and returns this prepared result. posix_spawn
        // returns its error number, hence rc and not errno.
        p.pid_ = -1;
        p.result_->exitCode = 127;
        p.result_->err = argv[0] + ": " + std::strerror(rc) + "\n";
        for (int fd : {in.write, out.read, err.read}) ::close(fd);
        return p;
    }
    // A program that stops reading early must not kill the test with SIGPIPE, and a write of more
    // than the pipe holds must not block while the program waits for its output to be read.
    std::signal(SIGPIPE, SIG_IGN);
    ::fcntl(in.write, F_SETFL, ::fcntl(in.write, F_GETFL) | O_NONBLOCK);
    p.pump_ = std::thread(Pump, in.write, options.input.value_or(""), out.read, err.read,
                          std::ref(p.result_->out), std::ref(p.result_->err));
    return p;
}

Process Process::Fork(const std::function<int()>& body) {
    std::fflush(nullptr);  // or the child writes this process's buffered output a second time
    Process p;
    p.pid_ = ::fork();
    if (p.pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (p.pid_ == 0) {
        int code = 1;
        try {
            code = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the child stopped on: %s\n", e.what());
        }
        // _exit skips the exit handlers and static destructors copied from the parent, but also
        // the stdio flush, so that is done here.
        std::fflush(nullptr);
        ::_exit(code);
    }
    return p;
}

// The pump's references stay valid because only the pointer to the result moves. The emptied
// handle, at -1, neither kills nor waits.
Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pump_(std::move(other.pump_)), result_(std::move(other.result_)) {}

Process::~Process() {
    if (pid_ > 0) {
        Kill();
        Wait();
    }
    if (pump_.joinable()) pump_.join();
}

void Process::Kill(int signal) const {
    // The guard matters: kill with -1 would signal every process this one may signal.
    if (pid_ > 0) ::kill(pid_, signal);
}

ProcessResult Process::Wait() {
    if (pid_ > 0) {
        int status = 0;
        rusage usage{};
        while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        // Once reaped, the id may be reused by another process, so Kill and the destructor must no
        // longer see it.
        pid_ = -1;
        result_->peakKiB = usage.ru_maxrss;
        if (WIFEXITED(status)) result_->exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result_->signal = WTERMSIG(status);
    }
    // The pump ends when the last holder of the output pipes closes them, which may be a
    // descendant outliving the program.
    if (pump_.joinable()) pump_.join();
    return std::move(*result_);
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    return Process::Start(argv, options).Wait();
}

}  // namespace qv::test
