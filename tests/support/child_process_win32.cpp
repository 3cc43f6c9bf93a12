// The Windows child process: CreateProcessW with inherited pipe and file handles. Windows has no
// fork: a test that needs its own code in a second process starts the test program again
// (child_mode.h). Arguments and paths are bytes of the ANSI code page, as the program's are.
#include <windows.h>

#include <vector>

#include "tests/support/child_process.h"

namespace vorka::testing {
namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

// One argument as the C runtime of the child splits its command line: quoted when it holds a
// space, a tab or a quote; backslashes doubled only where they precede a quote.
std::string quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string result = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    result.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    result += c;
  }
  result.append(2 * backslashes, '\\');
  return result + "\"";
}

void closeHandle(HANDLE* handle) {
  if (*handle != nullptr && *handle != INVALID_HANDLE_VALUE) ::CloseHandle(*handle);
  *handle = nullptr;
}

// An inheritable handle writing to the file at `path`, or to this process's standard error.
HANDLE childOutput(const std::string& path, SECURITY_ATTRIBUTES* inherit, DWORD standard) {
  if (!path.empty()) {
    return ::CreateFileW(wide(path).c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  HANDLE own = ::GetStdHandle(standard);
  HANDLE copy = nullptr;
  if (own == nullptr || own == INVALID_HANDLE_VALUE ||
      !::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

}  // namespace

struct ChildProcess::System {
  HANDLE process = nullptr;
  HANDLE in = nullptr;   // writes to the child's standard input
  HANDLE out = nullptr;  // reads the child's standard output, when it is a pipe
};

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options)
    : system_(std::make_unique<System>()) {
  if (argv.empty()) return;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childIn = nullptr;
  HANDLE childOut = nullptr;
  HANDLE childErr = childOutput(options.errorFile, &inherit, STD_ERROR_HANDLE);
  bool ready = ::CreatePipe(&childIn, &system_->in, &inherit, 0) &&
               ::SetHandleInformation(system_->in, HANDLE_FLAG_INHERIT, 0);
  if (ready && options.outputFile.empty()) {
    ready = ::CreatePipe(&system_->out, &childOut, &inherit, 0) &&
            ::SetHandleInformation(system_->out, HANDLE_FLAG_INHERIT, 0);
  } else if (ready) {
    childOut = childOutput(options.outputFile, &inherit, STD_OUTPUT_HANDLE);
    ready = childOut != INVALID_HANDLE_VALUE;
  }
  ready = ready && (options.errorFile.empty() || childErr != INVALID_HANDLE_VALUE);
  if (ready) {
    std::string commandLine;
    for (const std::string& arg : argv) commandLine += (commandLine.empty() ? "" : " ") + quoted(arg);
    std::wstring command = wide(commandLine);
    const std::wstring directory = wide(options.workingDirectory);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = childErr;
    PROCESS_INFORMATION info{};
    if (::CreateProcessW(wide(argv[0]).c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
      ::CloseHandle(info.hThread);
      system_->process = info.hProcess;
    }
  }
  closeHandle(&childIn);
  closeHandle(&childOut);
  closeHandle(&childErr);
  if (system_->process == nullptr) {
    closeHandle(&system_->in);
    closeHandle(&system_->out);
  }
}

ChildProcess::~ChildProcess() {
  killAndReap();
}

bool ChildProcess::started() const {
  return system_->process != nullptr;
}

bool ChildProcess::send(const std::string& line) {
  if (system_->in == nullptr) return false;
  const std::string text = line + "\n";
  std::size_t sent = 0;
  while (sent < text.size()) {
    DWORD n = 0;
    if (!::WriteFile(system_->in, text.data() + sent, static_cast<DWORD>(text.size() - sent), &n, nullptr) ||
        n == 0) {
      return false;
    }
    sent += n;
  }
  return true;
}

// An anonymous pipe cannot be waited on with a timeout: look at what it holds every 2 ms.
bool ChildProcess::fill(Clock::time_point deadline) {
  if (system_->out == nullptr) return false;
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(system_->out, nullptr, 0, nullptr, &available, nullptr)) {
      closeHandle(&system_->out);  // the child's end is closed: the output has ended
      return false;
    }
    if (available > 0) break;
    if (Clock::now() >= deadline) return false;
    ::Sleep(2);
  }
  char chunk[4096];
  DWORD n = 0;
  if (!::ReadFile(system_->out, chunk, sizeof chunk, &n, nullptr) || n == 0) {
    closeHandle(&system_->out);
    return false;
  }
  buffer_.append(chunk, n);
  return true;
}

bool ChildProcess::reap(Clock::time_point deadline) {
  if (hasEnded_) return true;
  if (system_->process == nullptr) return false;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (::WaitForSingleObject(system_->process, left > 0 ? static_cast<DWORD>(left) : 0) != WAIT_OBJECT_0) {
    return false;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(system_->process, &code);
  closeHandle(&system_->process);
  hasEnded_ = true;
  ended_.exited = true;
  ended_.status = static_cast<int>(code);
  return true;
}

void ChildProcess::closeInput() {
  closeHandle(&system_->in);
}

void ChildProcess::killAndReap() {
  closeHandle(&system_->in);
  closeHandle(&system_->out);
  if (system_->process == nullptr) return;
  ::TerminateProcess(system_->process, 1);
  ::WaitForSingleObject(system_->process, INFINITE);
  closeHandle(&system_->process);
}

std::string thisProgram() {
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length < name.size()) {
      const int size = ::WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(length), nullptr, 0,
                                             nullptr, nullptr);
      std::string result(static_cast<std::size_t>(size), '\0');
      ::WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(length), result.data(), size, nullptr,
                            nullptr);
      return result;
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace vorka::testing
