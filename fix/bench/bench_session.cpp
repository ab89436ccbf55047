// Wall time of the whole session of a navigator on the built-in example
// (first start in an empty directory, both sights, the lunar distance, the
// automatic run to the converged fix, 31 lunar passes, stop), with the
// program's output sent to /dev/null.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../tests/scripts.h"

namespace {

// Runs the program once in `dir` with standard input from `input`;
// returns its exit code (-1 when it could not run).
int runonce(const std::string& dir, const std::string& input)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open(input.c_str(), O_RDONLY);
        int out = ::open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::execl(LUNARDIST_EXE, LUNARDIST_EXE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) return -1;
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

void BM_FullSession(benchmark::State& state)
{
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "lunardist-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string dir = tmpl;
    const std::string input = dir + "/session.in";
    {
        std::FILE* f = std::fopen(input.c_str(), "w");
        const std::string s = script::fullsession();
        std::fwrite(s.data(), 1, s.size(), f);
        std::fclose(f);
    }
    const char* const files[] = {"zuvuruve0x0.txt", "zuvuruve0x1.txt",
                                 "zuvuruve0x2.txt"};
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* f : files) fs::remove(dir + "/" + f);
        state.ResumeTiming();
        if (runonce(dir, input) != 0) {
            state.SkipWithError("session did not end with exit code 0");
            break;
        }
    }
    fs::remove_all(dir);
}

BENCHMARK(BM_FullSession)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
