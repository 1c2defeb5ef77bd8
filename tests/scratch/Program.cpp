/*
 * Starts a child program with its three standard streams on pipes, feeds its input, gathers its
 * output and reports how it ended, with one implementation for Windows and one for POSIX. On
 * Windows three threads move the bytes, and a mutex with a condition variable lets WaitForOutput
 * watch what the output reader has gathered. On POSIX there are no threads: Pump moves bytes, and
 * runs only inside WaitForOutput or Wait. Either way the output accumulates in Running, so an
 * earlier WaitForOutput takes nothing away from what Wait returns.
 */
#include "tests/scratch/Program.h"

#include <algorithm>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

using Clock = std::chrono::steady_clock;

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& text)
{
    // MultiByteToWideChar rejects a length of 0, so empty text is answered before it.
    if (text.empty())
        return {};
    // Without a buffer the first call only returns the number of UTF-16 units needed; as the
    // length is passed, no terminator is counted.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
    return wide;
}

// One argument as the C runtime's command-line parser splits it back.
std::wstring Quoted(const std::wstring& argument)
{
    // An empty argument still needs quotes, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    // Backslashes are literal unless a quote follows them, so a run is counted and written only
    // once the next character is known.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote the run is doubled and one more escapes the quote: a\"b has one backslash
        // there and gets 2 * 1 + 1 = 3. Before any other character the run stays as it is.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // A run at the end meets the closing quote, so it is doubled without an extra one: "C:\my
    // dir\" ends in two backslashes and then the quote.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

std::wstring EnvironmentBlock(const ProgramOptions& options)
{
    std::vector<std::wstring> variables;
    if (wchar_t* own = ::GetEnvironmentStringsW()) {
        // The system's block is a row of NUL-terminated strings, and an empty string ends it.
        for (const wchar_t* at = own; *at; at += std::wcslen(at) + 1)
            variables.emplace_back(at);
        ::FreeEnvironmentStringsW(own);
    }
    // Removes a variable by name, ignoring case as Windows does. Requiring '=' right after the
    // name keeps dropping PATH from also taking PATHEXT, and the size test makes that index valid.
    const auto drop = [&](const std::wstring& name) {
        std::erase_if(variables, [&](const std::wstring& variable) {
            return variable.size() > name.size() && variable[name.size()] == L'=' &&
                   ::CompareStringOrdinal(variable.c_str(), int(name.size()), name.c_str(), int(name.size()), TRUE) ==
                       CSTR_EQUAL;
        });
    };
    for (const std::string& name : options.unset)
        drop(Wide(name));
    // Dropping the inherited entry first keeps it from standing beside the new one. This loop
    // follows the unset one, so a name in both lists ends up set.
    for (const auto& [name, value] : options.environment) {
        drop(Wide(name));
        variables.push_back(Wide(name) + L"=" + Wide(value));
    }
    std::wstring block;
    for (const std::wstring& variable : variables)
        block += variable + L'\0';
    return block + L'\0';
}

} // namespace

// The mutex guards out, err and outDone while the readers run; after Join they are read without
// it.
struct Program::Running {
    PROCESS_INFORMATION process{};
    std::mutex mutex;
    std::condition_variable changed;
    std::string out, err;
    bool outDone = false;
    std::thread feeder, outReader, errReader;

    static void Read(HANDLE pipe, Running& running, std::string& into, bool* done)
    {
        char buffer[65536];
        DWORD got = 0;
        // ReadFile fails once every write end is closed, which is the normal end of the loop.
        while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            // Locked only after the read has returned, so that a reader blocked on a silent
            // program does not hold up WaitForOutput.
            std::lock_guard lock(running.mutex);
            into.append(buffer, got);
            running.changed.notify_all();
        }
        ::CloseHandle(pipe);
        std::lock_guard lock(running.mutex);
        // Only the reader of standard output passes a flag, as WaitForOutput looks at nothing
        // else.
        if (done)
            *done = true;
        running.changed.notify_all();
    }

    void Join()
    {
        // Joined threads are no longer joinable, so the destructor can call this again after Wait.
        for (std::thread* thread : {&feeder, &outReader, &errReader})
            if (thread->joinable())
                thread->join();
    }
};

Program::Program(const std::vector<std::string>& command, const ProgramOptions& options)
    : running_(std::make_unique<Running>())
{
    // TRUE makes both ends of each pipe inheritable; the test's ends are taken out again below.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE pipes[3][2]{};  // input, output, error: read end, write end
    for (auto& pipe : pipes)
        if (!::CreatePipe(&pipe[0], &pipe[1], &inherited, 0))
            throw std::runtime_error("CreatePipe failed");
    // The test's ends stay out of the child.
    ::SetHandleInformation(pipes[0][1], HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(pipes[1][0], HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(pipes[2][0], HANDLE_FLAG_INHERIT, 0);

    std::wstring line;
    for (const std::string& argument : command)
        line += (line.empty() ? L"" : L" ") + Quoted(Wide(argument));
    std::wstring environment = EnvironmentBlock(options);
    const std::wstring folder = Wide(options.folder);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = pipes[0][0];
    startup.hStdOutput = pipes[1][1];
    startup.hStdError = pipes[2][1];
    // CreateProcessW may write into the command line, so line is not const. With no application
    // name given, the program is taken from the first word of that line.
    const BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                          environment.data(), folder.empty() ? nullptr : folder.c_str(), &startup,
                                          &running_->process);
    // The child has its own copies by now. Were these kept open, the readers would never see the
    // end of the output.
    for (HANDLE childEnd : {pipes[0][0], pipes[1][1], pipes[2][1]})
        ::CloseHandle(childEnd);
    if (!started) {
        for (HANDLE ownEnd : {pipes[0][1], pipes[1][0], pipes[2][0]})
            ::CloseHandle(ownEnd);
        throw std::runtime_error("cannot start " + command.front());
    }
    Running& running = *running_;
    // The threads start only after the process has, so the throw above leaves none unjoined. The
    // feeder owns a copy of the input, since options may be gone before it is done; it writes at
    // most 1 MiB at a time, and closing the pipe is what tells the program that its input has
    // ended.
    running.feeder = std::thread([input = options.input, pipe = pipes[0][1]] {
        DWORD written = 0;
        for (std::size_t at = 0; at < input.size(); at += written)
            if (!::WriteFile(pipe, input.data() + at, DWORD(std::min<std::size_t>(input.size() - at, 1 << 20)),
                             &written, nullptr))
                break;
        ::CloseHandle(pipe);
    });
    running.outReader = std::thread(Running::Read, pipes[1][0], std::ref(running), std::ref(running.out),
                                    &running.outDone);
    running.errReader = std::thread(Running::Read, pipes[2][0], std::ref(running), std::ref(running.err), nullptr);
}

Program::~Program()
{
    // A timeout of 0 only asks whether the process still runs.
    if (::WaitForSingleObject(running_->process.hProcess, 0) == WAIT_TIMEOUT)
        Kill();
    ::WaitForSingleObject(running_->process.hProcess, INFINITE);
    // The threads hold references into Running, so they must finish before it is destroyed.
    running_->Join();
    ::CloseHandle(running_->process.hThread);
    ::CloseHandle(running_->process.hProcess);
}

bool Program::WaitForOutput(std::string_view text, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(running_->mutex);
    // The end of the output also ends the wait, so a program that closes it early does not cost
    // the full timeout. The second search, again under the lock, tells whether the text came.
    return running_->changed.wait_for(lock, timeout, [&] {
        return running_->out.find(text) != std::string::npos || running_->outDone;
    }) && running_->out.find(text) != std::string::npos;
}

ProgramEnd Program::Wait(std::chrono::milliseconds timeout)
{
    ProgramEnd end;
    if (::WaitForSingleObject(running_->process.hProcess, DWORD(timeout.count())) == WAIT_TIMEOUT) {
        end.timedOut = true;
        Kill();
        ::WaitForSingleObject(running_->process.hProcess, INFINITE);
    }
    // The readers may still be draining the pipes after the process has ended; out and err are
    // complete only after this.
    running_->Join();
    DWORD code = 0;
    // After a timeout exitCode stays -1, so that the 1 given by Kill is not taken for the
    // program's own status.
    if (!end.timedOut && ::GetExitCodeProcess(running_->process.hProcess, &code))
        end.exitCode = int(code);
    end.out = running_->out;
    end.err = running_->err;
    return end;
}

void Program::Kill()
{
    ::TerminateProcess(running_->process.hProcess, 1);
}

long Program::Id() const
{
    return long(running_->process.dwProcessId);
}

#else

namespace {

// Writes to the program's input; a program that has ended without reading
// it all gives EPIPE here, not a SIGPIPE that would end the test itself.
ssize_t WriteInput(int fd, const char* data, std::size_t size)
{
    // SIGPIPE is blocked for this thread alone while it writes, so a broken pipe leaves the signal
    // pending instead of delivering it.
    sigset_t pipeSignal, old;
    ::sigemptyset(&pipeSignal);
    ::sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    sigset_t pending;
    ::sigpending(&pending);
    // A SIGPIPE that was pending before the write is not ours to consume.
    const bool pendingBefore = ::sigismember(&pending, SIGPIPE) == 1;
    const ssize_t n = ::write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE && !pendingBefore) {
        // The zero timeout takes the pending signal without waiting. This must come before the old
        // mask returns, or the signal would be delivered then.
        const timespec now{};
        while (::sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return n;
}

// Leaves -1 behind and skips it, so it also suits pipes that were never opened.
void CloseBoth(int (&pipe)[2])
{
    for (int& fd : pipe)
        if (fd >= 0)
            ::close(std::exchange(fd, -1));
}

} // namespace

// A descriptor of -1 is a closed pipe, and reaped says that pid must no longer be signalled or
// waited for.
struct Program::Running {
    pid_t pid = -1;
    int status = 0;
    bool reaped = false;
    int input = -1, out = -1, err = -1;
    std::string toFeed;
    std::size_t fed = 0;
    ProgramEnd end;

    // Feeds and reads what the pipes take until the deadline or until
    // every pipe is done; true when they are.
    bool Pump(Clock::time_point deadline, const std::string_view* waitedFor = nullptr)
    {
        for (;;) {
            // Looked for before the deadline is tested, so text that came earlier counts even with
            // no time left.
            if (waitedFor && end.out.find(*waitedFor) != std::string::npos)
                return false;
            pollfd fds[3];
            int count = 0;
            // Only open pipes get a slot, so a slot's position says nothing and the loop below
            // tells them apart by descriptor.
            for (int fd : {input, out, err})
                if (fd >= 0)
                    fds[count++] = {fd, short(fd == input ? POLLOUT : POLLIN), 0};
            if (count == 0)
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            // Sleeps at most 100 ms, even with 60 s left, so that the check for an ended program
            // below gets its turn.
            const int ready = ::poll(fds, nfds_t(count), int(std::min<long long>(left, 100)));
            if (ready < 0 && errno != EINTR)
                throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
            // Once the program has ended and nothing more comes, a pipe that
            // one of its own children still holds open is not waited for.
            if (ready == 0 && !waitedFor && Ended())
                return true;
            // An interrupted poll gives -1 and leaves no results to look at; the test of ready
            // skips them and the outer loop polls again.
            for (int i = 0; i < count && ready > 0; ++i) {
                if (fds[i].revents == 0)
                    continue;
                if (fds[i].fd == input) {
                    const ssize_t n = WriteInput(input, toFeed.data() + fed, toFeed.size() - fed);
                    if (n > 0)
                        fed += std::size_t(n);
                    // Closing gives the program its end of input. After a partial write, say 60 of
                    // 100 bytes, fed is 60 and the next round offers the other 40.
                    if ((n < 0 && errno != EAGAIN && errno != EINTR) || fed == toFeed.size())
                        ::close(std::exchange(input, -1));
                    continue;
                }
                int& fd = fds[i].fd == out ? out : err;
                std::string& into = fds[i].fd == out ? end.out : end.err;
                char buffer[65536];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    into.append(buffer, std::size_t(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    ::close(std::exchange(fd, -1));
            }
        }
    }

    bool Ended()
    {
        // Once waitpid has returned the pid, the system may give it to another process, hence the
        // test of reaped first.
        if (!reaped && ::waitpid(pid, &status, WNOHANG) == pid)
            reaped = true;
        return reaped;
    }

    void Reap()
    {
        if (reaped)
            return;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        reaped = true;
    }
};

Program::Program(const std::vector<std::string>& command, const ProgramOptions& options)
    : running_(std::make_unique<Running>())
{
    // Everything the child needs is made before it is forked.
    std::vector<std::string> environment;
    // Inherited variables that are set or unset by options are left out, and the set ones are
    // appended after, so no inherited value competes with a new one.
    for (char** at = environ; *at; ++at) {
        const std::string variable = *at;
        const std::string name = variable.substr(0, variable.find('='));
        const bool replaced =
            std::any_of(options.environment.begin(), options.environment.end(),
                        [&](const auto& set) { return set.first == name; }) ||
            std::find(options.unset.begin(), options.unset.end(), name) != options.unset.end();
        if (!replaced)
            environment.push_back(variable);
    }
    for (const auto& [name, value] : options.environment)
        environment.push_back(name + "=" + value);
    // These hold pointers into the strings of environment and arguments, which must not change
    // from here until the exec.
    std::vector<char*> envp, argv;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = command;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int input[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    // O_CLOEXEC drops the pipe ends at exec, while the copies that dup2 makes on 0, 1 and 2 stay
    // open. Otherwise the child would hold the write end of its own input and never see it end.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        CloseBoth(input), CloseBoth(out), CloseBoth(err);
        throw std::runtime_error("pipe2 failed");
    }
    // A failed exec reports its errno through a pipe of its own.
    int failure[2] = {-1, -1};
    if (::pipe2(failure, O_CLOEXEC) != 0) {
        CloseBoth(input), CloseBoth(out), CloseBoth(err);
        throw std::runtime_error("pipe2 failed");
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::signal(SIGPIPE, SIG_DFL);
        if (options.folder.empty() || ::chdir(options.folder.c_str()) == 0)
            ::execvpe(argv[0], argv.data(), envp.data());
        // A failed chdir arrives here too and is reported like a failed exec.
        const int error = errno;
        [[maybe_unused]] const ssize_t ignored = ::write(failure[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::close(failure[1]);
    int execError = 0;
    // Blocks until the exec is decided: success closes the last write end and gives 0 bytes,
    // failure gives a whole int. The test's own write end has to be closed before this, or a
    // success would never be seen.
    const bool execFailed = pid > 0 && ::read(failure[0], &execError, sizeof execError) == sizeof execError;
    ::close(failure[0]);
    Running& running = *running_;
    running.pid = pid;
    running.input = input[1];
    running.out = out[0];
    running.err = err[0];
    running.toFeed = options.input;
    // Only the test's ends become non-blocking, so Pump can write part of a large input and go on
    // reading; the child's ends still block as programs expect.
    for (int fd : {running.input, running.out, running.err})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (running.toFeed.empty())
        ::close(std::exchange(running.input, -1));
    // The destructor does not run when the constructor throws, so the child is reaped and the
    // pipes are closed here.
    if (pid < 0 || execFailed) {
        if (pid > 0)
            running.Reap();
        for (int fd : {running.input, running.out, running.err})
            if (fd >= 0)
                ::close(fd);
        running.input = running.out = running.err = -1;
        throw std::runtime_error("cannot start " + command.front() + ": " +
                                 std::strerror(pid < 0 ? errno : execError));
    }
}

Program::~Program()
{
    // A reaped pid may belong to another process, so it is not signalled.
    if (!running_->reaped) {
        ::kill(running_->pid, SIGKILL);
        running_->Reap();
    }
    for (int fd : {running_->input, running_->out, running_->err})
        if (fd >= 0)
            ::close(fd);
}

bool Program::WaitForOutput(std::string_view text, std::chrono::milliseconds timeout)
{
    // Pump returns false both for text found and for time run out, so its result is ignored and
    // the search decides.
    running_->Pump(Clock::now() + timeout, &text);
    return running_->end.out.find(text) != std::string::npos;
}

ProgramEnd Program::Wait(std::chrono::milliseconds timeout)
{
    Running& running = *running_;
    // One deadline covers both the pumping and the wait for the exit.
    const auto deadline = Clock::now() + timeout;
    bool done = running.Pump(deadline);
    // Its pipes may close before it ends.
    while (done && !running.Ended()) {
        if (Clock::now() >= deadline)
            done = false;
        else
            ::usleep(2000);
    }
    if (!done && !running.reaped) {
        running.end.timedOut = true;
        ::kill(running.pid, SIGKILL);
    }
    running.Reap();
    // After a timeout exitCode stays -1, even if the program exited just before the kill reached
    // it.
    if (WIFEXITED(running.status) && !running.end.timedOut)
        running.end.exitCode = WEXITSTATUS(running.status);
    else if (WIFSIGNALED(running.status))
        running.end.signal = WTERMSIG(running.status);
    return running.end;
}

void Program::Kill()
{
    // Does not reap; Wait or the destructor does that, and Wait then reports SIGKILL as the
    // signal.
    if (!running_->reaped)
        ::kill(running_->pid, SIGKILL);
}

long Program::Id() const
{
    return long(running_->pid);
}

#endif
