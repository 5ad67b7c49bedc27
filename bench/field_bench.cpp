// What a limited field costs the user: one keystroke judged on a full
// Keyword1, and a paste of 1 MiB and of 10 MiB characters through the
// clipboard, as Ctrl+V does it, against a plain QLineEdit of the same limit
// in the same process.
// The fields are the window's own (LimitFieldBytes, the validator and the
// field rules); the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "field_text.h"

namespace {

// 32 bytes: ten double-byte characters and twelve single-byte ones.
const QString kFull = QString::fromUtf16(u"あいうえおかきくけこabcdefghijkl");

// Keyword1 as the window has it (arg 1), or a plain line edit with the same
// limit as its maxLength (arg 0), typed into and full: Keyword1 holds 32
// bytes, the plain field 32 units.
struct Field {
    QLineEdit edit;

    explicit Field(bool kelvaro) {
        if (kelvaro)
            kelvaro::LimitFieldBytes(&edit, kelvaro::kKeyword1MaxBytes);
        else
            edit.setMaxLength(static_cast<int>(kelvaro::kKeyword1MaxBytes));
        edit.setText(kelvaro ? kFull : QString(static_cast<qsizetype>(kelvaro::kKeyword1MaxBytes), u'a'));
        edit.setModified(true);
        edit.end(false);
    }
};

const char* Kind(int kelvaro) { return kelvaro ? "Kelvaro" : "plain"; }

// One key judged by the window's validator on the full Keyword1 (arg 0,
// refused) or on Keyword1 one character short of full (arg 1, the key that
// fills it). (Through QLineEdit, a refused key also costs the line edit's
// undo and new layout of its text, which a plain field that is full skips.)
void BM_Validate(benchmark::State& state) {
    Field field(true);
    if (state.range(0) == 1)
        field.edit.setText(kFull.left(kFull.size() - 1));
    field.edit.setModified(true);
    const auto* validator = qobject_cast<const kelvaro::ByteLimitValidator*>(field.edit.validator());
    const QString typed = field.edit.text() + u'x';
    for (auto _ : state) {
        QString text = typed;
        int pos = static_cast<int>(text.size());
        benchmark::DoNotOptimize(validator->validate(text, pos));
    }
}

// A paste of `range(1)` MiB characters over the whole text, as Ctrl+V after
// Ctrl+A: both fields then hold the paste's first 32 characters.
void BM_Paste(benchmark::State& state) {
    Field field(state.range(0) != 0);
    QGuiApplication::clipboard()->setText(QString(static_cast<qsizetype>(state.range(1)) << 20, u'x'));
    for (auto _ : state) {
        field.edit.selectAll();
        field.edit.paste();
    }
    if (field.edit.text() != QString(static_cast<qsizetype>(kelvaro::kKeyword1MaxBytes), u'x'))
        state.SkipWithError("the paste did not fill the field");
    state.SetLabel(Kind(static_cast<int>(state.range(0))));
}

double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(BM_Validate)->Arg(0)->Arg(1)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_Paste)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 10})
    ->Args({1, 10})
    ->ComputeStatistics("min", Fastest)
    ->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min"))
                continue;
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1)
                continue;
            times_[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const struct {
            const char* what;
            const char* kelvaro;
            const char* plain;
            const char* unit;
        } pairs[] = {
            {"a 1 MiB paste into Keyword1", "BM_Paste/1/1", "BM_Paste/0/1", "us"},
            {"a 10 MiB paste into Keyword1", "BM_Paste/1/10", "BM_Paste/0/10", "us"},
        };
        for (const char* arg : {"0", "1"}) {
            const double now = Find(std::string("BM_Validate/") + arg);
            if (now >= 0)
                std::printf("validate, %s: %.0f ns (CPU time)\n",
                            arg[0] == '0' ? "a key refused by the full 32-byte field" : "the key that fills it", now);
        }
        for (const auto& pair : pairs) {
            const auto kelvaro = Find(pair.kelvaro), plain = Find(pair.plain);
            if (kelvaro < 0 || plain < 0)
                continue;
            std::printf("%s: %.2f x a plain QLineEdit with maxLength 32 (CPU time, %.3g %s against %.3g %s)\n",
                        pair.what, kelvaro / plain, kelvaro, pair.unit, plain, pair.unit);
        }
    }

private:
    double Find(const std::string& prefix) const {
        for (const auto& [name, time] : times_)
            if (name.rfind(prefix, 0) == 0 && (name.size() == prefix.size() || name[prefix.size()] == '_'))
                return time;
        return -1;
    }

    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // Line edits and the clipboard need an application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
