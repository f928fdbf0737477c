/*
 * Runs a program, or a function of the test itself, in a child process and turns how it ended and
 * what it wrote into a result struct. The plain run goes through CreateProcessW on Windows and
 * through a shell elsewhere, while the two nobody runs fork, switch ids in the child and hear from
 * it through a pipe. Both program runs send output to child_stdout.txt and child_stderr.txt in the
 * scratch folder and read them back once the child has ended. Runs that overlap in time therefore
 * need separate scratch folders.
 */
#include "testsupport/run_program.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "showdoc/text.h"
#include "testsupport/file_bytes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace orvtest {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// One argument as the command line's parsing (CommandLineToArgvW) gives it back: in double
// quotes, with the backslashes before a quote doubled and the quotes escaped.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    // Counts the backslashes still held back, because how many to write depends on what follows
    // them. Before a quote, n become 2n + 1, the last one escaping the quote: a\"b is written as
    // a\\\"b. Before any other character they stay as they are.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    text += L'"';
    return text;
}

// The TRUE in the security attributes lets a child process inherit the handle; without it the
// child couldn't use it as a standard stream. Gives INVALID_HANDLE_VALUE on failure, and the
// caller closes the handle.
HANDLE inheritable(const fs::path& file, DWORD access, DWORD creation) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, creation,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

}  // namespace

fs::path own_executable() {
#ifdef _WIN32
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // Cuts the buffer to the length written; a failed call returns 0 and so gives an empty path.
    buffer.resize(n);
    return fs::path(buffer);
#else
    return fs::read_symlink("/proc/self/exe");
#endif
}

RunResult run_program(const fs::path& program, const std::vector<fs::path>& arguments,
                      const fs::path& scratch_folder, const fs::path& working_folder) {
    // Starts as not started with exit code -1, which is what each early return hands back.
    RunResult result;
    // Named the same from the working folder as from here.
    const fs::path out_file = fs::absolute(scratch_folder / "child_stdout.txt");
    const fs::path err_file = fs::absolute(scratch_folder / "child_stderr.txt");
#ifdef _WIN32
    std::wstring command = quoted(program.wstring());
    for (const auto& argument : arguments)
        command += L" " + quoted(argument.wstring());
    HANDLE out = inheritable(out_file, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable(err_file, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const auto close_all = [&] {
        for (HANDLE h : {out, err, in}) {
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
        }
    };
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE) {
        close_all();
        return result;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    startup.hStdInput = in;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer, not a
    // constant. The TRUE passes on the inheritable handles.
    const BOOL started = CreateProcessW(
        program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
        working_folder.empty() ? nullptr : working_folder.c_str(), &startup, &process);
    // The child has its own copies by now, so these are closed whether or not it started.
    close_all();
    if (!started)
        return result;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.exit_code = static_cast<int>(code);
#else
    std::string command = showdoc::shell_quoted(program.string());
    if (!working_folder.empty())
        command = "cd " + showdoc::shell_quoted(working_folder.string()) + " && " + command;
    for (const auto& argument : arguments)
        command += " " + showdoc::shell_quoted(argument.string());
    // The redirections belong to the program alone and are opened after the cd.
    command += " < /dev/null > " + showdoc::shell_quoted(out_file.string()) + " 2> " +
               showdoc::shell_quoted(err_file.string());
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status))
        return result;
    result.exit_code = WEXITSTATUS(status);
#endif
    result.started = true;
    result.out = read_bytes(out_file);
    result.err = read_bytes(err_file);
    return result;
}

#ifndef _WIN32
// The user id goes last: once setuid has given up root, the process may no longer change its
// groups or group id.
bool become_nobody(const std::vector<gid_t>& groups) {
    // As root, setgid and setuid set the real, effective and saved ids alike.
    return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(kNogroup) == 0 &&
           ::setuid(kNobody) == 0 && ::geteuid() == kNobody;
}

NobodyRun run_as_nobody(const std::vector<gid_t>& groups, const fs::path& temp,
                        const fs::path& reach, const std::function<std::string()>& body) {
    NobodyRun run;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        run.switched = true;  // a failure of the test's own, not a reason to skip
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        // The status stays -1, so the test sees a failed run and doesn't skip.
        run.switched = true;
        return run;
    }
    if (pid == 0) {
        ::close(pipe_fds[0]);
        // access checks with the real user id, which become_nobody has switched too, so it answers
        // for kNobody.
        if (!become_nobody(groups) || (!reach.empty() && ::access(reach.c_str(), X_OK) != 0))
            ::_exit(kCantSwitch);
        if (!temp.empty())
            ::setenv("TMPDIR", temp.c_str(), 1);
        // Runs in the child's copy of memory: what body changes there is lost to the parent, and
        // only the returned text crosses the pipe.
        const std::string out = body();
        std::string_view rest = out;
        while (!rest.empty()) {
            // A pipe may accept only part of the text, so the loop drops what was written and goes
            // on with the rest.
            const ssize_t n = ::write(pipe_fds[1], rest.data(), rest.size());
            if (n <= 0)
                ::_exit(1);
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    char buffer[4096];
    // Reads until the end of the pipe before waiting for the child. Waiting first could hang, with
    // the child blocked on a full pipe.
    for (;;) {
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n > 0) {
            run.output.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(pipe_fds[0]);
    while (::waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
    }
    // Body must not exit with kCantSwitch itself, as that would count as a refused switch. A child
    // killed by a signal counts as switched.
    run.switched = !(WIFEXITED(run.status) && WEXITSTATUS(run.status) == kCantSwitch);
    return run;
}

RunResult run_program_as_nobody(const fs::path& program, const std::vector<fs::path>& arguments,
                                const fs::path& scratch_folder) {
    RunResult result;
    const fs::path out_file = scratch_folder / "child_stdout.txt";
    const fs::path err_file = scratch_folder / "child_stderr.txt";
    std::vector<std::string> words = {program.string()};
    for (const auto& argument : arguments)
        words.push_back(argument.string());
    // Points into the strings of words, so it is filled only once words is complete; growing words
    // could move them.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The child tells through this pipe, closed by a successful exec, why it didn't start the
    // program: a step and the error number.
    int report[2];
    if (::pipe(report) != 0 || ::fcntl(report[1], F_SETFD, FD_CLOEXEC) != 0) {
        result.why_not_started = "no pipe to the child";
        return result;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        result.why_not_started = "fork failed";
        return result;
    }
    if (pid == 0) {
        ::close(report[0]);
        // Saves errno before another call can change it, then sends the step letter and the
        // number. It never returns, so no step after a failed one runs.
        const auto fail = [&](char step) {
            const int error = errno;
            char message[1 + sizeof error];
            message[0] = step;
            std::memcpy(message + 1, &error, sizeof error);
            static_cast<void>(::write(report[1], message, sizeof message));
            ::_exit(127);
        };
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The copies made by dup2 stay open across exec, and stay writable after the switch
        // although kNobody may have no right to open the files.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0)
            fail('o');
        if (!become_nobody())
            fail('s');
        ::execv(argv[0], argv.data());
        // Reached only when execv fails, since on success it doesn't return.
        fail('x');
    }
    ::close(report[1]);
    char message[1 + sizeof(int)] = {};
    ssize_t got = 0;
    // Gathers the whole message even if it comes in pieces. After a successful exec the read gives
    // 0 at once and got stays 0.
    for (;;) {
        const ssize_t n =
            ::read(report[0], message + got, sizeof message - static_cast<std::size_t>(got));
        if (n > 0 && (got += n) < static_cast<ssize_t>(sizeof message))
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Any byte here means the program never ran. A program that itself exits with 127 sends none,
    // so it is still reported as started.
    if (got > 0) {
        int error = 0;
        std::memcpy(&error, message + 1, sizeof error);
        const std::string reason = std::strerror(error);
        switch (message[0]) {
            case 's':
                result.why_not_started = "switching to uid and gid 65534 was refused: " + reason;
                break;
            case 'x':
                result.why_not_started =
                    "uid 65534 can't execute " + program.string() + ": " + reason;
                break;
            default:
                result.why_not_started = "the child's output files can't be opened: " + reason;
                break;
        }
        return result;
    }
    // A program killed by a signal ends up here too, with started false and exit_code left at -1.
    if (!WIFEXITED(status)) {
        result.why_not_started = "the child ended without an exit status";
        return result;
    }
    result.started = true;
    result.exit_code = WEXITSTATUS(status);
    result.out = read_bytes(out_file);
    result.err = read_bytes(err_file);
    return result;
}
#endif

}  // namespace orvtest
