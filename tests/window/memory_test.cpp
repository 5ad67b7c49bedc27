// What the window keeps of old keywords and passwords once the user has
// moved on: the program's own copies (the code page bytes of the keywords,
// the length text, the password) are wiped before their memory is given
// back, and the generator keeps nothing that leads back to Keyword2. Checked
// on every block the program's C++ code frees (the test's operator delete,
// from tests/freed_blocks.cpp, looks into each), and by scanning the heap and
// the stack for the old texts as bytes. The toolkit's copies (a field's text
// in UTF-16, freed without wiping) are beyond the program's reach and not
// looked for.
#include <QLineEdit>
#include <QPushButton>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Main.h"
#include "freed_blocks.h"
#include "window_test.h"

using namespace kelvaro;

namespace {

// Texts to look for are kept masked, so that the scan never finds its own copy.
constexpr unsigned char kMask = 0x5A;

std::vector<unsigned char> Masked(std::string_view text) {
    std::vector<unsigned char> masked;
    for (const char c : text)
        masked.push_back(static_cast<unsigned char>(c) ^ kMask);
    return masked;
}

void Watch(const std::vector<unsigned char>& masked) { kelvaro::testing::WatchFreedBlocks(kMask, masked); }

struct Region {
    std::uintptr_t start;
    std::uintptr_t end;
    std::string name;
};

// The writable private memory the program's data lives in: the heap and
// anonymous mappings (malloc's other arenas, large blocks).
std::vector<Region> WritableRegions() {
    std::vector<Region> regions;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, name;
        fields >> range >> perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, name);
        if (perms.size() < 4 || perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p')
            continue;
        if (!name.empty() && name != "[heap]" && name != "[stack]")
            continue;  // files, [vvar]...
        const std::size_t dash = range.find('-');
        const Region region{std::stoull(range.substr(0, dash), nullptr, 16),
                            std::stoull(range.substr(dash + 1), nullptr, 16), name.empty() ? "anonymous" : name};
        // A sanitizer's shadow memory reserves terabytes; the program's data is not there.
        if (region.end - region.start > (std::uintptr_t{1} << 30))
            continue;
        regions.push_back(region);
    }
    return regions;
}

// Where the masked text occurs, as "region+offset" entries.
QStringList Occurrences(const std::vector<unsigned char>& masked) {
    QStringList found;
    const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (mem < 0)
        return {QStringLiteral("cannot open /proc/self/mem")};
    std::vector<unsigned char> chunk(1 << 20);
    for (const Region& region : WritableRegions()) {
        // Overlapping reads, so that a text across a chunk boundary is seen.
        for (std::uintptr_t at = region.start; at < region.end; at += chunk.size() - masked.size()) {
            const std::size_t want = std::min<std::uintptr_t>(chunk.size(), region.end - at);
            const ssize_t got = pread(mem, chunk.data(), want, static_cast<off_t>(at));
            if (got <= 0)
                break;
            for (std::size_t i = 0; i + masked.size() <= static_cast<std::size_t>(got); ++i) {
                std::size_t j = 0;
                while (j < masked.size() && (chunk[i + j] ^ kMask) == masked[j])
                    ++j;
                if (j == masked.size())
                    found
                        << QStringLiteral("%1+%2").arg(QString::fromStdString(region.name)).arg(at - region.start + i);
            }
            if (static_cast<std::size_t>(got) < chunk.size())
                break;
        }
    }
    close(mem);
    return found;
}

}  // namespace

class MemoryTest : public QObject {
    Q_OBJECT

private slots:
    void oldKeywordsAndPasswordsAreGone();
};

void MemoryTest::oldKeywordsAndPasswordsAreGone() {
    PwdEngine engine;
    auto form = kelvaro::testing::OpenForm(engine);
    QVERIFY(form);
    auto* key1 = kelvaro::testing::Child<QLineEdit>(*form, "edtKey1");
    auto* key2 = kelvaro::testing::Child<QLineEdit>(*form, "edtKey2");
    auto* length = kelvaro::testing::Child<QLineEdit>(*form, "edtLen");
    auto* result = kelvaro::testing::Child<QLineEdit>(*form, "edtImgPwd");
    const auto replace = [](QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        kelvaro::testing::TypeText(field, text);
    };

    // Long enough to live on the heap (a short text of the C++ library
    // lives inside the string), as is the 16-character password.
    Watch(Masked("kelvaro+memory+test"));  // the end of Keyword1
    Watch(Masked("48151623"));             // Keyword2
    replace(key1, QStringLiteral("QzXwVuTs+kelvaro+memory+test"));
    replace(key2, QStringLiteral("48151623"));
    replace(length, QStringLiteral("16"));
    QTest::mouseClick(kelvaro::testing::Child<QPushButton>(*form, "btnImagePwd"), Qt::LeftButton);
    // The password, masked at once: an unmasked copy would be found by the scan.
    std::vector<unsigned char> oldPassword;
    for (const QChar c : result->text())
        oldPassword.push_back(static_cast<unsigned char>(c.unicode()) ^ kMask);
    QCOMPARE(oldPassword.size(), 16u);
    Watch(oldPassword);
    // The same keywords again make the same password, now watched as the
    // program frees its copies of it (the first ones were freed before the
    // test knew it, and the allocator's pointers cover a 16-byte block's
    // text, so the scan below could not tell).
    QTest::mouseClick(kelvaro::testing::Child<QPushButton>(*form, "btnImagePwd"), Qt::LeftButton);
    {
        bool same = static_cast<std::size_t>(result->text().size()) == oldPassword.size();
        for (qsizetype i = 0; same && i < result->text().size(); ++i)
            same = (static_cast<unsigned char>(result->text()[i].unicode()) ^ kMask) ==
                   oldPassword[static_cast<std::size_t>(i)];
        QVERIFY(same);
    }
    QTest::mouseClick(kelvaro::testing::Child<QPushButton>(*form, "btnCopyImgPwd"), Qt::LeftButton);

    replace(key1, QStringLiteral("hello"));
    replace(key2, QStringLiteral("123"));
    replace(length, QStringLiteral("8"));
    QTest::mouseClick(kelvaro::testing::Child<QPushButton>(*form, "btnImagePwd"), Qt::LeftButton);
    QCOMPARE(result->text(), QStringLiteral("MhMwxZvZ"));

    QCOMPARE(kelvaro::testing::FreedBlocksHoldingWatched(), 0);
    // The generator's state after the draws could be run back to the seed.
    QCOMPARE(engine.random.state(), 1u);
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer keeps freed blocks in quarantine, unscanned here; the freed-block check above holds");
#endif
    // The allocator writes its own pointers over the start of a freed block:
    // the end of Keyword1 is what would remain.
    QCOMPARE(Occurrences(Masked("QzXwVuTs+kelvaro+memory+test")), QStringList());
    QCOMPARE(Occurrences(Masked("kelvaro+memory+test")), QStringList());
    QCOMPARE(Occurrences(Masked("48151623")), QStringList());
    QCOMPARE(Occurrences(oldPassword), QStringList());
    // The scan does find a text that is there, in a block of the heap.
    const std::vector<unsigned char> marker = Masked("kv-scan-marker");
    auto* block = new std::string(64, ' ');
    for (std::size_t i = 0; i < marker.size(); ++i)
        (*block)[i] = static_cast<char>(marker[i] ^ kMask);
    QVERIFY(!Occurrences(marker).isEmpty());
    delete block;
}

KELVARO_TEST_MAIN(MemoryTest)

#include "memory_test.moc"
