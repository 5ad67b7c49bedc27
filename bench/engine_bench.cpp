// Engine speed: one image or random password per iteration, beside a
// reference that does the same work without waste, so that every run prints
// how far the engine is from it.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kelvaro/image_pwd.h"

namespace {

using kelvaro::PwdEngine;
using kelvaro::PwdSettings;

constexpr std::string_view kKeyword1 = "correct horse battery";
constexpr std::string_view kKeyword2 = "20261215";

void BM_MakeImagePwd(benchmark::State& state) {
    PwdEngine engine;
    const std::string length = std::to_string(state.range(0));
    const PwdSettings settings{true, true, true, length};
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelvaro::MakeImagePwd(engine, settings, kKeyword1, kKeyword2));
    }
}
// On a shared machine other work only ever adds time, so the fastest
// repetition is the truest figure of each; the ratio is taken from those.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(BM_MakeImagePwd)->Arg(8)->Arg(16)->ComputeStatistics("min", Fastest);

// The same work as MakeImagePwd, with the same result, written as plainly as
// the arithmetic allows: the pool, its size, the digest and the generator in
// locals, the password drawn into a fixed buffer. It reads both numbers with
// the engine's own parser, which is part of the work. Kept out of line, so
// that the pool's size stays a run-time value as it is for the engine.
[[gnu::noipa]] kelvaro::ImagePwdResult ReferenceImagePwd(bool upper, bool lower, bool digits, std::string_view keyword1,
                                                         std::string_view keyword2, std::string_view lengthText) {
    std::array<char, 62> pool;
    std::size_t n = 0;
    const auto take = [&](char first, char last) {
        for (char c = first; c <= last; ++c)
            pool[n++] = c;
    };
    if (upper)
        take('A', 'Z');
    if (lower)
        take('a', 'z');
    if (digits || n == 0)
        take('0', '9');

    std::uint32_t digest = 0;
    for (std::size_t i = 0; i < keyword1.size(); ++i)
        digest += static_cast<std::uint32_t>(i + 1) * static_cast<std::uint32_t>(static_cast<std::int8_t>(keyword1[i]));
    const std::uint32_t square = digest * digest;
    const auto seed = kelvaro::ReadWholeNumber(keyword2);
    std::uint32_t state = static_cast<std::uint32_t>(seed.value_or(0));
    const auto length = kelvaro::ReadWholeNumber(lengthText).value_or(8);
    const int count = length < 4 ? 4 : length > 16 ? 16 : length;

    const auto draw = [&] {
        state = state * 22695477u + 1u;
        const std::uint32_t v = ((state >> 16) & 0x7FFFu) * square;
        return pool[((v & 0x80000000u) ? 0u - v : v) % n];
    };
    std::array<char, 16> password;
    password[0] = draw();
    if (n != 10)
        while (password[0] >= '0' && password[0] <= '9')
            password[0] = draw();
    for (int i = 1; i < count; ++i)
        password[static_cast<std::size_t>(i)] = draw();
    return {std::string(password.data(), static_cast<std::size_t>(count)),
            seed ? std::string(keyword2) : std::string("0"), std::to_string(count), digits || n == 10};
}

void BM_ReferenceImagePwd(benchmark::State& state) {
    const std::string length = std::to_string(state.range(0));
    // A reference that made another password would measure other work.
    PwdEngine engine;
    const auto reference = ReferenceImagePwd(true, true, true, kKeyword1, kKeyword2, length);
    const auto expected = kelvaro::MakeImagePwd(engine, {true, true, true, length}, kKeyword1, kKeyword2);
    if (reference.password != expected.password || reference.keyword2Text != expected.keyword2Text ||
        reference.lengthText != expected.lengthText || reference.digits != expected.digits) {
        state.SkipWithError("the reference makes another password than the engine");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReferenceImagePwd(true, true, true, kKeyword1, kKeyword2, length));
    }
}
BENCHMARK(BM_ReferenceImagePwd)->Arg(8)->Arg(16)->ComputeStatistics("min", Fastest);

void BM_MakeRandomPwd(benchmark::State& state) {
    PwdEngine engine;
    const std::string length = std::to_string(state.range(0));
    const PwdSettings settings{true, true, true, length};
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelvaro::MakeRandomPwd(engine, settings));
    }
}
BENCHMARK(BM_MakeRandomPwd)->Arg(8)->Arg(16);

// Console output as usual, then the engine's time as a multiple of the
// reference's for each length, from the same run (the fastest repetitions
// when repeated).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min"))
                continue;
            const std::string name = run.run_name.str();
            // Without repetitions the single run counts; with them, the fastest.
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1)
                continue;
            times_[name] = run.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* length : {"8", "16"}) {
            const auto engine = times_.find(std::string("BM_MakeImagePwd/") + length);
            const auto reference = times_.find(std::string("BM_ReferenceImagePwd/") + length);
            if (engine == times_.end() || reference == times_.end())
                continue;
            std::printf("image password, %s characters: %.2f x the reference (CPU time, %.1f ns / %.1f ns)\n", length,
                        engine->second / reference->second, engine->second, reference->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
