// Unpacking a lesson-like package (50 MiB in 1,000 files) from memory into a folder, against
// `unzip -q` of the same archive in the same run. Target: at most 1.2 times unzip's time.
// Also reports how closely the sliced unpack keeps to an 8 ms budget per step.
#include <zip.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Zip.h"

// Declared here because POSIX leaves it to the program; runUnzip passes it on so unzip runs with
// this process's environment.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using engine::zip::Bytes;

namespace {

// With 50 MiB (52,428,800 bytes) in all, 1,000 files give a mean of 52,428 bytes after integer
// division.
constexpr int kFiles = 1000;
constexpr std::size_t kTotal = 50u << 20;

// Pictures and sounds are already compressed (random bytes); the configuration and word lists
// are text. Sizes vary as a lesson's do, around the 50 KiB mean.
Bytes makeArchive(bool deflate) {
    // The fixed seed repeats the same draws on every call, so the stored and the deflated archive
    // hold the same names and contents.
    std::mt19937_64 rng(42);
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    // zip_close drops the archive's own reference to the source. This extra one keeps the finished
    // bytes readable afterwards, until zip_source_free below.
    zip_source_keep(src);
    // libzip reads these strings only when the archive is closed, so they must stay alive and in
    // place until zip_close. Sizing the vector up front means it never reallocates.
    std::vector<std::string> payloads(kFiles);
    std::size_t mean = kTotal / kFiles;
    std::vector<std::size_t> sizes(kFiles);
    std::size_t sum = 0;
    // With a mean of 52,428, a draw lies between 26,214 and 78,641 bytes.
    for (int i = 0; i < kFiles; ++i) sum += sizes[i] = mean / 2 + rng() % mean;  // 0.5 to 1.5 of the mean
    sizes[kFiles - 1] += kTotal - sum;  // exactly 50 MiB in all
    for (int i = 0; i < kFiles; ++i) {
        std::string name;
        std::string& data = payloads[i];
        std::size_t size = sizes[i];
        if (i == 0) {
            name = "config.json";
            while (data.size() < size) data += "{\"id\":12,\"word\":\"cat\",\"type\":1},\n";
            data.resize(size);
        } else {
            // Neighbouring files share a word number, and every tenth goes under res/ instead.
            // File 4 becomes word/1/4.ogg, file 10 becomes res/63/extra/10.ogg.
            int word = i / 3;
            const char* kind = i % 3 == 0 ? ".png" : i % 3 == 1 ? ".ogg" : "_pic.jpg";
            name = (i % 10 == 0 ? "res/" + std::to_string(60 + i % 7) + "/extra/" : "word/" + std::to_string(word) + "/") +
                   std::to_string(i) + kind;
            data.resize(size);
            // Whole 8-byte blocks are filled; up to seven bytes at the end stay zero from the
            // resize.
            for (std::size_t k = 0; k + 8 <= size; k += 8) {
                std::uint64_t v = rng();
                std::memcpy(&data[k], &v, 8);
            }
        }
        // The last 0 leaves the buffer with payloads, so libzip does not free it.
        zip_source_t* s = zip_source_buffer(za, payloads[i].data(), payloads[i].size(), 0);
        zip_int64_t idx = zip_file_add(za, name.c_str(), s, 0);
        zip_set_file_compression(za, zip_uint64_t(idx), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // The archive is written into src here, so reading it back has to come after this call.
    zip_close(za);
    zip_source_open(src);
    // Seeking to the end gives the archive's size for the output buffer; the second seek goes back
    // for the read.
    zip_source_seek(src, 0, SEEK_END);
    Bytes out(static_cast<std::size_t>(zip_source_tell(src)));
    zip_source_seek(src, 0, SEEK_SET);
    zip_source_read(src, out.data(), out.size());
    zip_source_close(src);
    zip_source_free(src);
    return out;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes a copy because sorting reorders it. The list must not be empty; seven runs give the fourth
// smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// args owns the characters argv points to, so it has to outlive the spawn. True means unzip was
// started, exited normally and returned 0.
bool runUnzip(const std::string& archive, const std::string& folder) {
    std::vector<std::string> args = {"unzip", "-q", "-o", archive, "-d", folder};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "unzip", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
    fs::path work = fs::temp_directory_path() / ("lumora_unzip_bench_" + std::to_string(::getpid()));
    fs::create_directories(work);
    bool allMet = true;
    constexpr int kRuns = 7;

    for (bool deflate : {false, true}) {
        const char* label = deflate ? "deflated" : "stored";
        auto bytes = std::make_shared<const Bytes>(makeArchive(deflate));
        std::string archive = (work / (std::string(label) + ".zip")).string();
        engine::files::writeBytes(archive, *bytes);
        std::string oursDir = (work / "ours").string(), theirsDir = (work / "unzip").string();

        std::vector<double> ours, theirs;
        for (int run = 0; run < kRuns; ++run) {
            // Both folders go before each run, outside the timed spans, so neither side pays for
            // overwriting old files.
            fs::remove_all(oursDir);
            fs::remove_all(theirsDir);
            auto t0 = Clock::now();
            auto result = engine::zip::unpackToFolder(bytes, oursDir);
            auto t1 = Clock::now();
            if (!result.ok || result.filesWritten != std::size_t(kFiles)) {
                std::printf("unzip_bench: our unpack failed: %s\n", result.error.c_str());
                return 1;
            }
            if (!runUnzip(archive, theirsDir)) {
                std::printf("unzip_bench: unzip -q failed\n");
                return 1;
            }
            // This span includes starting the unzip process and reading the archive from disk,
            // while ours works from memory.
            auto t2 = Clock::now();
            ours.push_back(ms(t1 - t0));
            theirs.push_back(ms(t2 - t1));
        }
        // Both must have made the same tree.
        std::error_code ec;
        // Compares the last run's output byte for byte, file by file from unzip's side; the
        // filesWritten check above covers our count.
        for (fs::recursive_directory_iterator it(theirsDir, ec), end; it != end; it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            fs::path mine = fs::path(oursDir) / fs::relative(it->path(), theirsDir);
            if (engine::files::readBytes(mine.string()) != engine::files::readBytes(it->path().string())) {
                std::printf("unzip_bench: %s differs from unzip's\n", mine.c_str());
                return 1;
            }
        }
        double a = median(ours), b = median(theirs), ratio = a / b;
        bool met = ratio <= 1.2;
        allMet = allMet && met;
        std::printf("unzip_bench %-8s %.1f MiB archive, %d files: ours %.1f ms, unzip -q %.1f ms, ratio %.2f (target <= 1.20) %s\n",
                    label, double(bytes->size()) / (1 << 20), kFiles, a, b, ratio, met ? "met" : "MISSED");

        // The content store unpacks in slices of about 8 ms per frame.
        fs::remove_all(oursDir);
        engine::zip::Unpacker sliced(bytes, oursDir);
        int steps = 0;
        double longest = 0;
        auto s0 = Clock::now();
        // step returns true once the package is finished. The longest call shows how far a step
        // runs past its budget.
        for (bool done = false; !done;) {
            auto t = Clock::now();
            done = sliced.step(std::chrono::milliseconds(8));
            longest = std::max(longest, ms(Clock::now() - t));
            ++steps;
        }
        std::printf("unzip_bench %-8s sliced at 8 ms: %d steps, longest step %.2f ms, total %.1f ms\n", label, steps,
                    longest, ms(Clock::now() - s0));
    }
    fs::remove_all(work);
    // A missed ratio in either archive kind makes the exit code 1, so a script can notice it.
    return allMet ? 0 : 1;
}
