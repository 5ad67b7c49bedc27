// One keystroke's validation on a full field, as the window's validator does
// it, beside the way it was done before: a converter opened for every key and
// the text converted again for each test. Both run in the same process; the
// ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "field_text.h"
#include "kelvaro/cp932.h"

namespace {

// 32 bytes: ten double-byte characters and twelve single-byte ones.
const QString kFull = QString::fromUtf16(u"あいうえおかきくけこabcdefghijkl");

namespace before {

// The validator as it was, kept here as the reference: a new encoder per
// call, the whole text converted to test it, one conversion per UTF-16 unit
// to find what fits.
using kelvaro::Utf16Cp932Encoder;

std::optional<std::string> Encode(Utf16Cp932Encoder& toCodePage, QStringView text) {
    return toCodePage.Encode(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
}

qsizetype FieldLength(Utf16Cp932Encoder& toCodePage, QStringView text) {
    if (text.contains(u'\n') || text.contains(u'\r') || text.contains(u'\0'))
        return -1;
    const auto bytes = Encode(toCodePage, text);
    return bytes ? static_cast<qsizetype>(bytes->size()) : -1;
}

qsizetype FittingLength(Utf16Cp932Encoder& toCodePage, QStringView text, qsizetype budget) {
    qsizetype units = 0;
    for (; units < text.size(); ++units) {
        const qsizetype bytes = FieldLength(toCodePage, text.mid(units, 1));
        if (bytes < 0 || bytes > budget)
            break;
        budget -= bytes;
    }
    return units;
}

struct Insertion {
    qsizetype start;
    qsizetype end;
};

std::optional<Insertion> FindInsertion(const QString& before, const QString& after, qsizetype cursor) {
    if (cursor < 0 || cursor > after.size())
        return std::nullopt;
    const qsizetype tail = after.size() - cursor;
    if (tail > before.size() || !before.endsWith(QStringView(after).mid(cursor)))
        return std::nullopt;
    const qsizetype maxHead = std::min(before.size() - tail, cursor);
    qsizetype head = 0;
    while (head < maxHead && before[head] == after[head])
        ++head;
    return Insertion{head, cursor};
}

[[gnu::noinline]] QValidator::State Validate(const QString& last, bool editing, qsizetype budget, QString& text,
                                             int& pos) {
    Utf16Cp932Encoder toCodePage;
    const qsizetype whole = FieldLength(toCodePage, text);
    if (whole >= 0 && whole <= budget)
        return QValidator::Acceptable;
    const auto insertion = FindInsertion(last, text, pos);
    if (insertion) {
        const QStringView head = QStringView(text).left(insertion->start);
        const QStringView tail = QStringView(text).mid(insertion->end);
        const qsizetype headBytes = FieldLength(toCodePage, head);
        const qsizetype tailBytes = FieldLength(toCodePage, tail);
        if (headBytes >= 0 && tailBytes >= 0 && headBytes <= budget - tailBytes) {
            const QStringView inserted = QStringView(text).mid(insertion->start, insertion->end - insertion->start);
            const qsizetype kept = FittingLength(toCodePage, inserted, budget - headBytes - tailBytes);
            if (kept == 0 && editing)
                return QValidator::Invalid;
            text.remove(insertion->start + kept, inserted.size() - kept);
            pos = static_cast<int>(insertion->start + kept);
            return QValidator::Acceptable;
        }
    }
    if (editing)
        return QValidator::Invalid;
    text.truncate(FittingLength(toCodePage, text, budget));
    pos = static_cast<int>(text.size());
    return QValidator::Acceptable;
}

}  // namespace before

// A field as a user has it: limited, typed into (modified), holding `text`.
struct Field {
    QLineEdit edit;
    const kelvaro::ByteLimitValidator* validator = nullptr;

    explicit Field(const QString& text) {
        kelvaro::LimitFieldBytes(&edit, kelvaro::kKeyword1MaxBytes);
        edit.setText(text);
        edit.setModified(true);
        validator = qobject_cast<const kelvaro::ByteLimitValidator*>(edit.validator());
    }
};

// Arg 0: a key on the full field (refused); arg 1: the key that fills it.
QString Before(int arg) { return arg == 0 ? kFull : kFull.left(kFull.size() - 1); }

void BM_Validate(benchmark::State& state) {
    Field field(Before(static_cast<int>(state.range(0))));
    const QString typed = field.edit.text() + u'x';
    for (auto _ : state) {
        QString text = typed;
        int pos = static_cast<int>(text.size());
        benchmark::DoNotOptimize(field.validator->validate(text, pos));
    }
}

void BM_ValidateBefore(benchmark::State& state) {
    Field field(Before(static_cast<int>(state.range(0))));
    const QString last = field.edit.text();
    const QString typed = last + u'x';
    // A reference that judged the key otherwise would time other work.
    QString a = typed, b = typed;
    int posA = static_cast<int>(a.size()), posB = posA;
    if (field.validator->validate(a, posA) != before::Validate(last, true, 32, b, posB) || a != b || posA != posB) {
        state.SkipWithError("the reference judges the key otherwise than the validator");
        return;
    }
    for (auto _ : state) {
        QString text = typed;
        int pos = static_cast<int>(text.size());
        benchmark::DoNotOptimize(before::Validate(last, true, 32, text, pos));
    }
}

double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(BM_Validate)->Arg(0)->Arg(1)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_ValidateBefore)->Arg(0)->Arg(1)->ComputeStatistics("min", Fastest);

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
        const char* what[] = {"a key refused by the full 32-byte field", "the key that fills the 32-byte field"};
        for (const char* arg : {"0", "1"}) {
            const auto now = times_.find(std::string("BM_Validate/") + arg);
            const auto old = times_.find(std::string("BM_ValidateBefore/") + arg);
            if (now == times_.end() || old == times_.end())
                continue;
            std::printf("validate, %s: %.1f x faster than before (CPU time, %.0f ns before / %.0f ns now)\n",
                        what[arg[0] - '0'], old->second / now->second, old->second, now->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // Line edits need an application, not a screen.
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
