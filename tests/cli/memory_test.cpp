// No copy of a keyword is left in kelvaro-cli's memory once it is done with
// it: the functions the program calls run on a thread whose stack the test
// owns, and then every writable mapping of the process (heaps, stacks, the C
// library's conversion buffers) is searched for the keywords in each form
// they take on the way: the locale's UTF-8, UTF-16, the C library's UCS-4
// and code page 932. The converters stay open during the search, as they do
// in kelvaro-cli until it ends.
//
// The test holds the keywords only masked, so that it finds nothing of its
// own: the mask is read at run time, and plain text exists only in the
// input buffers the test wipes.
#include <fcntl.h>
#include <pthread.h>
#include <string.h>  // explicit_bzero
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "field_input.h"
#include "freed_blocks.h"
#include "keyword_input.h"
#include "secret.h"

namespace kelvaro::cli {
namespace {

volatile unsigned char g_mask = 0xA5;  // read at run time: nothing to fold

struct Form {
    const char* name;
    std::vector<unsigned char> masked;
};

// Keyword1 "鍵テスト漢字", Keyword2 "48151623", each byte XOR 0xA5.
const Form kKeyword1Utf8{
    "Keyword1 as UTF-8",
    {0x4C, 0x28, 0x10, 0x46, 0x26, 0x23, 0x46, 0x27, 0x1C, 0x46, 0x26, 0x2D, 0x43, 0x19, 0x07, 0x40, 0x08, 0x32}};
const Form kKeyword2Ascii{"Keyword2 as ASCII", {0x91, 0x9D, 0x94, 0x90, 0x94, 0x93, 0x97, 0x96}};
const std::vector<Form> kForms = {
    kKeyword1Utf8,
    {"Keyword1 in code page 932", {0x29, 0x0B, 0x26, 0xC0, 0x26, 0xFD, 0x26, 0xC2, 0x2F, 0x1A, 0x2B, 0x3F}},
    {"Keyword1 as UTF-16", {0xD0, 0x36, 0x63, 0x95, 0x1C, 0x95, 0x6D, 0x95, 0x87, 0xCA, 0xF2, 0xFE}},
    {"Keyword1 as UCS-4", {0xD0, 0x36, 0xA5, 0xA5, 0x63, 0x95, 0xA5, 0xA5, 0x1C, 0x95, 0xA5, 0xA5,
                           0x6D, 0x95, 0xA5, 0xA5, 0x87, 0xCA, 0xA5, 0xA5, 0xF2, 0xFE, 0xA5, 0xA5}},
    kKeyword2Ascii,
    {"Keyword2 as UTF-16",
     {0x91, 0xA5, 0x9D, 0xA5, 0x94, 0xA5, 0x90, 0xA5, 0x94, 0xA5, 0x93, 0xA5, 0x97, 0xA5, 0x96, 0xA5}},
    {"Keyword2 as UCS-4",
     {0x91, 0xA5, 0xA5, 0xA5, 0x9D, 0xA5, 0xA5, 0xA5, 0x94, 0xA5, 0xA5, 0xA5, 0x90, 0xA5, 0xA5, 0xA5,
      0x94, 0xA5, 0xA5, 0xA5, 0x93, 0xA5, 0xA5, 0xA5, 0x97, 0xA5, 0xA5, 0xA5, 0x96, 0xA5, 0xA5, 0xA5}},
};

// A form unmasked into `out`, which the caller wipes.
void Unmask(const Form& form, std::string& out) {
    for (unsigned char byte : form.masked)
        out.push_back(static_cast<char>(byte ^ g_mask));
}

void WipeString(std::string& text) {
    text.resize(text.capacity());
    explicit_bzero(text.data(), text.size());
    text.clear();
}

// The forms found in the process's writable memory, each with where, and
// the blocks freed during the work (OwnStack::Run) that held a form.
std::vector<std::string> FindInMemory(const std::vector<Form>& forms) {
    std::vector<std::string> found;
    if (const int freed = kelvaro::testing::FreedBlocksHoldingWatched())
        found.push_back(std::to_string(freed) + " freed block(s) held a watched form");
    kelvaro::testing::ForgetFreedBlockWatch();
    // Read through /proc/self/mem, into a buffer that is itself skipped, so
    // that unmapped holes and the sanitizers' poisoned bytes are no fault.
    constexpr std::size_t kChunk = 1 << 20;
    constexpr std::size_t kOverlap = 64;
    void* mapped = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return {"no buffer to scan with"};
    auto* buffer = static_cast<unsigned char*>(mapped);
    const auto bufferStart = reinterpret_cast<std::uintptr_t>(buffer);
    const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);

    std::vector<std::string> regions;
    {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);)
            regions.push_back(line);
    }
    for (const std::string& line : regions) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode;
        std::getline(fields, path);
        if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w')
            continue;
        const std::uintptr_t start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        const std::uintptr_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        // The sanitizers' shadow memory: terabytes, never a program's data.
        if (end - start > (std::uintptr_t{1} << 32))
            continue;
        for (std::uintptr_t at = start; at < end;) {
            // The buffer itself (the kernel may merge it with a neighbour).
            if (at >= bufferStart && at < bufferStart + kChunk) {
                at = bufferStart + kChunk;
                continue;
            }
            std::size_t want = std::min<std::uintptr_t>(kChunk, end - at);
            if (at < bufferStart && at + want > bufferStart)
                want = bufferStart - at;
            const ssize_t got = pread(mem, buffer, want, static_cast<off_t>(at));
            if (got <= 0)
                break;
            const auto size = static_cast<std::size_t>(got);
            const unsigned char mask = g_mask;
            for (const Form& form : forms) {
                const std::size_t length = form.masked.size();
                for (std::size_t i = 0; i + length <= size; ++i) {
                    std::size_t j = 0;
                    while (j < length && (buffer[i + j] ^ mask) == form.masked[j])
                        ++j;
                    if (j == length) {
                        found.push_back(std::string(form.name) + " at " + std::to_string(at + i) + " in" + path);
                        break;
                    }
                }
            }
            if (size < want || at + size >= end)
                break;
            // Overlapping, so that a form across two chunks is seen; not
            // across the buffer, which holds none.
            at += at + size == bufferStart ? size : size - kOverlap;
        }
    }
    explicit_bzero(buffer, kChunk);
    munmap(buffer, kChunk);
    close(mem);
    return found;
}

// Runs `work` on a thread whose stack is kept, untouched, until the search;
// every block freed meanwhile is looked into for the forms before the
// allocator writes over its start.
class OwnStack {
public:
    static constexpr std::size_t kSize = 512 * 1024;
    OwnStack() : stack_(mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
    ~OwnStack() { munmap(stack_, kSize); }

    void Run(std::function<void()> work) {
        kelvaro::testing::ForgetFreedBlockWatch();
        for (const Form& form : kForms)
            kelvaro::testing::WatchFreedBlocks(g_mask, form.masked);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstack(&attributes, stack_, kSize);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, &OwnStack::Start, &work), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
    }

private:
    // The work runs 64 KB below the stack's top, where the thread's own
    // ending (which uses the top) leaves its frames alone.
    static void* Start(void* work) {
        volatile char pad[64 * 1024];
        pad[0] = 0;
        RunWork(work, pad);
        return nullptr;
    }
    [[gnu::noinline]] static void RunWork(void* work, volatile char*) {
        (*static_cast<std::function<void()>*>(work))();
    }
    void* stack_;
};

class MemoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { std::setlocale(LC_CTYPE, "C.UTF-8"); }
};

// The search itself: a form planted on the heap and on the thread's stack is found.
TEST_F(MemoryTest, SearchFindsAPlantedKeyword) {
    OwnStack stack;
    auto* heap = new std::string;
    Unmask(kKeyword2Ascii, *heap);
    stack.Run([] {
        char planted[64];
        std::string text;
        Unmask(kKeyword1Utf8, text);
        std::memcpy(planted, text.data(), text.size());
        WipeString(text);
        // Kept: the compiler may not drop the copy.
        asm volatile("" : : "r"(planted) : "memory");
    });
    const std::vector<std::string> found = FindInMemory({kKeyword1Utf8, kKeyword2Ascii});
    WipeString(*heap);
    delete heap;
    ASSERT_EQ(found.size(), 2u) << ::testing::PrintToString(found);
    const std::string both = found[0] + "; " + found[1];
    EXPECT_NE(both.find("Keyword1 as UTF-8"), std::string::npos) << both;
    EXPECT_NE(both.find("Keyword2 as ASCII"), std::string::npos) << both;
}

// The freed-block watch itself: a block freed unwiped during the work is
// found, although the allocator has written over its start since. (The text
// is no keyword, so that what stays of it concerns no other test.)
TEST_F(MemoryTest, WatchFindsABlockFreedUnwiped) {
    OwnStack stack;
    stack.Run([] {
        std::vector<unsigned char> probe;
        for (const char c : std::string_view("the freed-block watch's probe"))
            probe.push_back(static_cast<unsigned char>(c) ^ g_mask);
        kelvaro::testing::WatchFreedBlocks(g_mask, probe);
        auto* block = new std::string;
        Unmask(Form{"probe", probe}, *block);
        delete block;
    });
    EXPECT_EQ(FindInMemory({}), std::vector<std::string>{"1 freed block(s) held a watched form"});
}

// Both keywords turned into their fields' bytes, as kelvaro-cli does once it
// has read them, Keyword1 given as `keyword1Form` and making `bytes1` bytes;
// the converter stays open. Then no copy of any form is left.
void ExpectConvertingLeavesNoCopy(const Form& keyword1Form, std::size_t bytes1Size) {
    FieldInput input;
    OwnStack stack;
    stack.Run([&input, &keyword1Form, bytes1Size] {
        std::string keyword1;
        std::string keyword2;
        Unmask(keyword1Form, keyword1);
        Unmask(kKeyword2Ascii, keyword2);
        std::string error;
        {
            SecretString bytes1;
            SecretString bytes2;
            EXPECT_TRUE(KeywordsToFieldBytes(input, keyword1, keyword2, bytes1, bytes2, error)) << error;
            EXPECT_EQ(bytes1.view().size(), bytes1Size);
        }
        WipeString(keyword1);
        WipeString(keyword2);
    });
    const std::vector<std::string> found = FindInMemory(kForms);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST_F(MemoryTest, ConvertingLeavesNoCopy) { ExpectConvertingLeavesNoCopy(kForms[0], 12u); }

// Keywords of ASCII alone, which a UTF-8 locale's input turns into the
// fields' bytes without opening a converter: no copy either.
TEST_F(MemoryTest, ConvertingAsciiLeavesNoCopy) { ExpectConvertingLeavesNoCopy(kKeyword2Ascii, 8u); }

// The field rules alone, on Keyword1 as UTF-16: its code page 932 bytes go
// through a buffer on the stack and a string that is handed over.
TEST_F(MemoryTest, FieldRulesLeaveNoCopy) {
    FieldRules rules;
    OwnStack stack;
    stack.Run([&rules] {
        std::string utf16;
        Unmask(kForms[2], utf16);
        std::u16string units(utf16.size() / 2, u'\0');
        std::memcpy(units.data(), utf16.data(), utf16.size());
        WipeString(utf16);
        {
            FieldBytes result = rules.ToFieldBytes(units, kKeyword1MaxBytes);
            ASSERT_TRUE(result.bytes);
            EXPECT_EQ(result.bytes->size(), 12u);
            WipeString(*result.bytes);
        }
        explicit_bzero(units.data(), units.size() * sizeof(char16_t));
    });
    const std::vector<std::string> found = FindInMemory(kForms);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// Refusals, each of which has converted part of the keyword: a character
// without a code after it, Keyword1 past its limit, an invalid byte.
TEST_F(MemoryTest, RefusingLeavesNoCopy) {
    FieldInput input;
    std::string kana;  // 11 double-byte characters: past Keyword1's 32 bytes
    for (int i = 0; i < 11; ++i)
        kana += "\xE3\x81\x82";
    const std::vector<std::string> tails = {"\xC3\xA9", kana, "\xFF"};
    for (const std::string& tail : tails) {
        OwnStack stack;
        stack.Run([&input, &tail] {
            // Room for the tail first: a string that grows frees its old,
            // unwiped block, which would be the test's own copy.
            std::string keyword1;
            std::string keyword2;
            keyword1.reserve(kForms[0].masked.size() + tail.size());
            keyword2.reserve(kKeyword2Ascii.masked.size() + tail.size());
            Unmask(kForms[0], keyword1);
            keyword1 += tail;
            Unmask(kKeyword2Ascii, keyword2);
            keyword2 += tail;
            std::string error;
            for (const Field* field : {&kKeyword1, &kKeyword2}) {
                std::optional<std::string> bytes =
                    input.ToFieldBytes(field == &kKeyword1 ? keyword1 : keyword2, *field, error);
                EXPECT_FALSE(bytes);
            }
            WipeString(keyword1);
            WipeString(keyword2);
        });
        const std::vector<std::string> found = FindInMemory(kForms);
        EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found) << " after a tail of " << tail.size() << " bytes";
    }
}

// The keywords read from standard input as two lines, then converted.
TEST_F(MemoryTest, ReadingLeavesNoCopy) {
    FieldInput input;
    OwnStack stack;
    const int fd = memfd_create("keywords", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        std::string lines;
        Unmask(kForms[0], lines);
        lines += '\n';
        Unmask(kKeyword2Ascii, lines);
        lines += '\n';
        ASSERT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        WipeString(lines);
        ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    }
    stack.Run([&input, fd] {
        Keywords keywords;
        std::string error;
        ASSERT_EQ(ReadLines(fd, keywords, input, error), ReadStatus::kRead) << error;
        SecretString bytes1;
        SecretString bytes2;
        EXPECT_TRUE(
            KeywordsToFieldBytes(input, keywords.keyword1.view(), keywords.keyword2.view(), bytes1, bytes2, error))
            << error;
    });
    close(fd);
    const std::vector<std::string> found = FindInMemory(kForms);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
}  // namespace kelvaro::cli
