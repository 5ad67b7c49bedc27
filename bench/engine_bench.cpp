// Engine speed: one image or random password per iteration.
#include <benchmark/benchmark.h>

#include "kelvaro/image_pwd.h"

namespace {

using kelvaro::PwdEngine;
using kelvaro::PwdSettings;

void BM_MakeImagePwd(benchmark::State& state) {
    PwdEngine engine;
    const std::string length = std::to_string(state.range(0));
    const PwdSettings settings{true, true, true, length};
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelvaro::MakeImagePwd(engine, settings, "correct horse battery", "20261215"));
    }
}
BENCHMARK(BM_MakeImagePwd)->Arg(8)->Arg(16);

void BM_MakeRandomPwd(benchmark::State& state) {
    PwdEngine engine;
    const std::string length = std::to_string(state.range(0));
    const PwdSettings settings{true, true, true, length};
    for (auto _ : state) {
        benchmark::DoNotOptimize(kelvaro::MakeRandomPwd(engine, settings));
    }
}
BENCHMARK(BM_MakeRandomPwd)->Arg(8)->Arg(16);

}  // namespace
