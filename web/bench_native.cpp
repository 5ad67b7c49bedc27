// The native engine's times per image password, for scripts/bench-web.sh,
// best of five rounds, in nanoseconds: the same work the page's
// engine.imagePassword does (the three fields' texts to code page 932 bytes
// through the field rules, then the password), and the password alone from
// the fields' bytes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "kelvaro/field_rules.h"
#include "kelvaro/image_pwd.h"

int main() {
    using namespace kelvaro;
    constexpr int kRounds = 5, kPasswords = 200000;
    FieldRules rules;
    PwdEngine engine;
    std::size_t sink = 0;
    double best = 1e18, bestBytes = 1e18;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPasswords; ++i) {
            const FieldBytes key1 = rules.ToFieldBytes(u"correct horse battery", kKeyword1MaxBytes);
            const FieldBytes key2 = rules.ToFieldBytes(u"20261215", kKeyword2MaxBytes);
            const FieldBytes length = rules.ToFieldBytes(u"16", kLengthMaxBytes);
            const PwdSettings settings{true, true, true, *length.bytes};
            sink += MakeImagePwd(engine, settings, *key1.bytes, *key2.bytes).password.size();
        }
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count() / kPasswords);

        const PwdSettings settings{true, true, true, "16"};
        const auto bytesStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kPasswords; ++i)
            sink += MakeImagePwd(engine, settings, "correct horse battery", "20261215").password.size();
        const std::chrono::duration<double, std::nano> bytesElapsed = std::chrono::steady_clock::now() - bytesStart;
        bestBytes = std::min(bestBytes, bytesElapsed.count() / kPasswords);
    }
    std::printf("%.1f %.1f\n", best, bestBytes);
    return sink == 0;
}
