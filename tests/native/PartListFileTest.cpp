#include "partlist/PartListFile.h"
#include "FailingStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <limits>
#include <new>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace lumisect {

// Readable failure messages for the content compared below.
void PrintTo(const PartListEntry& part, std::ostream* out) {
    *out << '{' << part.width << " x " << part.height << (part.rotationAllowed ? " turnable" : "");
    if (part.stack.InStack()) {
        *out << " stack " << part.stack.stack << '/' << part.stack.sequence;
    }
    *out << '}';
}

void PrintTo(const PartListContent& content, std::ostream* out) {
    *out << "main " << content.mainWidth << " x " << content.mainHeight << ", parts ";
    for (const PartListEntry& part : content.parts) {
        PrintTo(part, out);
    }
}

namespace {

namespace fs = std::filesystem;

// The main pane values a caller had before the file was read.
constexpr float kPreviousWidth = 640;
constexpr float kPreviousHeight = 480;

PartListReadResult Read(const std::string& text) {
    std::istringstream in(text);
    return ReadPartList(in, kPreviousWidth, kPreviousHeight);
}

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadCase {
    const char* name;
    std::string text;
    PartListContent expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadPartListTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadPartListTest, ReadsTheContent) {
    const PartListReadResult result = Read(GetParam().text);
    ASSERT_EQ(result.error, PartListError::None);
    EXPECT_EQ(result.content, GetParam().expected);
}

const std::string kHeaderLf = "lumisect definition file\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ReadPartListTest,
    testing::Values(
        ReadCase{"Lf",
                 kHeaderLf + "1000 800\n250 120.5 0\n300 300 1\n",
                 {1000, 800, {{250, 120.5F, false}, {300, 300, true}}}},
        ReadCase{"CrLf",
                 "lumisect definition file\r\n1000 800\r\n250 120.5 0\r\n300 300 1\r\n",
                 {1000, 800, {{250, 120.5F, false}, {300, 300, true}}}},
        ReadCase{"CapitalHeader",
                 "LUMISECT Definition File\r\n1000 800\r\n250 120.5 1\r\n",
                 {1000, 800, {{250, 120.5F, true}}}},
        ReadCase{
            "NoLastLineEnd", kHeaderLf + "1000 800\n250 120 1", {1000, 800, {{250, 120, true}}}},
        ReadCase{"ExponentForms",
                 kHeaderLf + "1e+06 1e+06\n100000 2.5e+05 1\n",
                 {1e6F, 1e6F, {{1e5F, 2.5e5F, true}}}},
        // Lines that cannot hold a part are left out; the parts after them are still read.
        ReadCase{"SkippedLines",
                 kHeaderLf + "1000 800\n"
                             "1000.5 10 1\n" // wider than the main pane
                             "10 800.5 1\n"  // higher than the main pane
                             "1000 800 1\n"  // exactly the main pane fits
                             "0 10 1\n"
                             "10 0 1\n"
                             "-5 10 1\n"
                             "10 -5 1\n"
                             "nan 10 1\n"
                             "10 inf 1\n"
                             "1e39 10 1\n" // beyond a float: infinite
                             "\n"          // a blank line does not repeat the part before
                             "   \n"
                             "abc def 1\n"
                             "250\n" // only one number
                             "250,120 1\n"
                             "20 30 0\n",
                 {1000, 800, {{1000, 800, true}, {20, 30, false}}}},
        // The flag is the first character after the height that is not white space; only "1"
        // allows rotation.
        ReadCase{"Flags",
                 kHeaderLf + "1000 800\n"
                             "10 20\n"
                             "11 20 \r\n"
                             "12 20 2\n"
                             "13 20 yes\n"
                             "14 20 \t 1\n"
                             "15 20 10\n"
                             "16 20 1.5\n"
                             "17 20x1\n",
                 {1000,
                  800,
                  {{10, 20, false},
                   {11, 20, false},
                   {12, 20, false},
                   {13, 20, false},
                   {14, 20, true},
                   {15, 20, true},
                   {16, 20, true},
                   {17, 20, false}}}},
        // Numbers follow each other as for scanf: white space is optional between them, so
        // "250-120" is a width of 250 and a height of -120.
        ReadCase{"NumbersRunTogether",
                 kHeaderLf + "1000 800\n250-120 1\n 250e0\t120.0e+0 1\n",
                 {1000, 800, {{250, 120, true}}}},
        // The main pane line: a number that cannot be read keeps the previous value, and the
        // reading stops there.
        ReadCase{"MainPaneMissing", kHeaderLf, {kPreviousWidth, kPreviousHeight, {}}},
        ReadCase{"MainPaneBlank",
                 kHeaderLf + "\r\n100 100 1\n",
                 {kPreviousWidth, kPreviousHeight, {{100, 100, true}}}},
        ReadCase{"MainPaneUnreadable",
                 kHeaderLf + "wide high\n100 100 1\n",
                 {kPreviousWidth, kPreviousHeight, {{100, 100, true}}}},
        ReadCase{"MainPaneHeightUnreadable",
                 kHeaderLf + "1000 high\n700 100 1\n",
                 {1000, kPreviousHeight, {{700, 100, true}}}},
        ReadCase{"MainPaneComma", kHeaderLf + "1000,800\n", {1000, kPreviousHeight, {}}},
        ReadCase{"MainPaneNaN", kHeaderLf + "nan 800\n", {kPreviousWidth, kPreviousHeight, {}}},
        ReadCase{"MainPaneInfinite", kHeaderLf + "1000 1e39\n", {1000, kPreviousHeight, {}}}));

struct HeaderCase {
    const char* name;
    std::string text;
};

void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.name;
}

class WrongHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(WrongHeaderTest, IsNotThisFormat) {
    const PartListReadResult result = Read(GetParam().text);
    EXPECT_EQ(result.error, PartListError::WrongFormat);
    EXPECT_TRUE(result.content.parts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Headers, WrongHeaderTest,
    testing::Values(HeaderCase{"Empty", ""},
                    HeaderCase{"TrailingBlank", "lumisect definition file \n1000 800\n"},
                    HeaderCase{"TrailingBlankBeforeCr", "lumisect definition file \r\n1000 800\n"},
                    HeaderCase{"TwoCarriageReturns", "lumisect definition file\r\r\n1000 800\n"},
                    HeaderCase{"LeadingBlank", " lumisect definition file\n1000 800\n"},
                    HeaderCase{"Truncated", "lumisect definition\n1000 800\n"},
                    HeaderCase{"DataFirst", "1000 800\nlumisect definition file\n"}));

// A stream of a head text and then one text over and over up to a size, which counts the
// bytes a reader has taken from it: a reader that stops early leaves the rest unread.
class GeneratedStreamBuf : public std::streambuf {
public:
    GeneratedStreamBuf(std::string head, std::string repeated, std::uint64_t size)
        : m_head(std::move(head)), m_repeated(std::move(repeated)), m_size(size) {}

    std::uint64_t Taken() const { return m_given - static_cast<std::uint64_t>(egptr() - gptr()); }

protected:
    int_type underflow() override {
        std::size_t n = 0;
        while (n < sizeof m_chunk && m_given + n < m_size) {
            const std::uint64_t at = m_given + n;
            m_chunk[n++] = at < m_head.size()
                               ? m_head[at]
                               : m_repeated[(at - m_head.size()) % m_repeated.size()];
        }
        if (n == 0) {
            return traits_type::eof();
        }
        m_given += n;
        setg(m_chunk, m_chunk, m_chunk + n);
        return traits_type::to_int_type(m_chunk[0]);
    }

private:
    std::string m_head;
    std::string m_repeated;
    std::uint64_t m_size;
    std::uint64_t m_given = 0;
    char m_chunk[4096];
};

TEST(ReadPartListLongLineTest, PassesOverLinesTooLongForANumber) {
    // Lines of kLongestPartLine characters are read, padded numbers and all, with a carriage
    // return after them too; a line one character longer is passed over as a whole, never
    // read from its beginning, and the part after it is not taken from its tail.
    const auto padded = [](std::string number, std::size_t length) {
        return std::string(length - number.size(), '0') + number;
    };
    const std::string fits = padded("250 120 1", kLongestPartLine);
    const std::string tooLong = padded("400 300 1", kLongestPartLine + 1);
    const std::string text = kHeaderLf + "1000 800\n" + fits + "\r\n" + tooLong + "\n" +
                             "250 120 1" + std::string(kLongestPartLine, ' ') + "300 200 0\n" +
                             padded("300 200 0", kLongestPartLine) + "\n";
    const PartListReadResult result = Read(text);
    ASSERT_EQ(result.error, PartListError::None);
    EXPECT_EQ(result.content, (PartListContent{1000, 800, {{250, 120, true}, {300, 200, false}}}));

    // A main pane line past the limit cannot be read either: the previous main pane stays.
    const PartListReadResult pane =
        Read(kHeaderLf + padded("1000 800", kLongestPartLine + 1) + "\n10 10 0\n");
    ASSERT_EQ(pane.error, PartListError::None);
    EXPECT_EQ(pane.content, (PartListContent{kPreviousWidth, kPreviousHeight, {{10, 10, false}}}));
}

// A head text, then a character repeated up to a length, then a tail: a line as long as
// wanted that takes no memory to give.
class LongLineStreamBuf : public std::streambuf {
public:
    LongLineStreamBuf(std::string head, char filler, std::uint64_t fillerLength, std::string tail)
        : m_head(std::move(head)), m_filler(filler), m_fillerLength(fillerLength),
          m_tail(std::move(tail)) {}

protected:
    int_type underflow() override {
        const std::uint64_t size = m_head.size() + m_fillerLength + m_tail.size();
        std::size_t n = 0;
        while (n < sizeof m_chunk && m_given + n < size) {
            const std::uint64_t at = m_given + n;
            m_chunk[n++] = at < m_head.size() ? m_head[at]
                           : at < m_head.size() + m_fillerLength
                               ? m_filler
                               : m_tail[at - m_head.size() - m_fillerLength];
        }
        if (n == 0) {
            return traits_type::eof();
        }
        m_given += n;
        setg(m_chunk, m_chunk, m_chunk + n);
        return traits_type::to_int_type(m_chunk[0]);
    }

private:
    std::string m_head;
    char m_filler;
    std::uint64_t m_fillerLength;
    std::string m_tail;
    std::uint64_t m_given = 0;
    char m_chunk[65536];
};

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A gibibyte line between two parts, read where the process may not take that much memory:
// both parts are read, the line passed over without being held. The exit code is the part
// count, or 100 and the error.
TEST(ReadPartListLongLineDeathTest, AGibibyteLineTakesNoMemory) {
    const auto readUnderLimit = [] {
        // Half a gibibyte more than the process has now.
        std::uint64_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limited{};
        limited.rlim_cur = limited.rlim_max =
            pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + (std::uint64_t{512} << 20);
        if (pages == 0 || setrlimit(RLIMIT_AS, &limited) != 0) {
            std::_Exit(99);
        }
        LongLineStreamBuf buffer(kHeaderLf + "1000 800\n500 500 0\n", 'x', std::uint64_t{1} << 30,
                                 "\n300 200 1\n");
        std::istream in(&buffer);
        const PartListReadResult result = ReadPartList(in, kPreviousWidth, kPreviousHeight);
        std::_Exit(result.error != PartListError::None
                       ? 100 + static_cast<int>(result.error)
                       : static_cast<int>(result.content.parts.size()));
    };
    EXPECT_EXIT(readUnderLimit(), testing::ExitedWithCode(2), "");
}
#endif

using test::FailingStreamBuf;

TEST(ReadPartListFailureTest, AFailedReadIsAnErrorAndNoShorterList) {
    // The stream fails after the first part, in the middle of a line and at a line end, and
    // in the middle of the header and of the main pane line.
    const std::string head = kHeaderLf + "1000 800\n500 500 0\n";
    for (const std::string& text :
         {head + "300 2", head, kHeaderLf.substr(0, 10), kHeaderLf + "1000"}) {
        {
            FailingStreamBuf<std::bad_alloc> buffer(text);
            std::istream in(&buffer);
            const PartListReadResult result = ReadPartList(in, kPreviousWidth, kPreviousHeight);
            EXPECT_EQ(result.error, PartListError::NoMemory) << text;
            EXPECT_TRUE(result.content.parts.empty()) << text;
        }
        {
            FailingStreamBuf<std::ios_base::failure> buffer(text);
            std::istream in(&buffer);
            const PartListReadResult result = ReadPartList(in, kPreviousWidth, kPreviousHeight);
            EXPECT_EQ(result.error, PartListError::CannotRead) << text;
            EXPECT_TRUE(result.content.parts.empty()) << text;
        }
    }
}

TEST(ReadPartListLongLineTest, LongFirstLineIsRefusedWithoutReadingOn) {
    // 64 MiB without a line end, after nothing or after the header: line 1 is not the header
    // once it is longer than the header and a carriage return.
    constexpr std::uint64_t kSize = std::uint64_t{64} << 20;
    for (const char* head : {"", "lumisect definition file", "lumisect definition file\r"}) {
        GeneratedStreamBuf buffer(head, "x", kSize);
        std::istream in(&buffer);
        const PartListReadResult result = ReadPartList(in, kPreviousWidth, kPreviousHeight);
        EXPECT_EQ(result.error, PartListError::WrongFormat) << head;
        EXPECT_LE(buffer.Taken(), 26u) << head;
    }
    // The longest first line that is the header still is.
    GeneratedStreamBuf buffer("lumisect definition file\r\n1000 800\n", "10 10 0\n", 46);
    std::istream in(&buffer);
    const PartListReadResult result = ReadPartList(in, kPreviousWidth, kPreviousHeight);
    EXPECT_EQ(result.error, PartListError::None);
    EXPECT_EQ(result.content, (PartListContent{1000, 800, {{10, 10, false}}}));
}

TEST(ReadPartListLongLineTest, PartsPastAListThatIsTooLongAreNotRead) {
    // 40000 parts: the reading stops at the first one that a list cannot hold.
    const std::string head = kHeaderLf + "1000 800\n";
    const std::string part = "10 10 1\n";
    GeneratedStreamBuf buffer(head, part, head.size() + 40000 * part.size());
    std::istream in(&buffer);
    const PartListReadResult result = ReadPartList(in, kPreviousWidth, kPreviousHeight);
    ASSERT_EQ(result.error, PartListError::None);
    ASSERT_EQ(result.content.parts.size(), kKeptParts);
    EXPECT_EQ(result.content.parts.back(), (PartListEntry{10, 10, true}));
    EXPECT_EQ(buffer.Taken(), head.size() + kKeptParts * part.size());
}

TEST(ReadPartListFileTest, ReadsAFileWithMixedLineEnds) {
    const PartListReadResult result =
        ReadPartListFile(fs::path(LUMISECT_FIXTURES) / "partlist_mixed_endings.txt", 0, 0);
    ASSERT_EQ(result.error, PartListError::None);
    EXPECT_EQ(result.content, (PartListContent{1000,
                                               800,
                                               {{250, 120.5F, false},
                                                {300, 300, true},
                                                {40, 60, false},
                                                {100, 250, true},
                                                {75.25F, 80, false}}}));
}

// ---------------------------------------------------------------------------------------------
// Files on disk

class PartListFileTest : public testing::Test {
protected:
    void SetUp() override {
        const auto tag = std::chrono::steady_clock::now().time_since_epoch().count();
        m_folder = fs::temp_directory_path() /
                   ("lumisect-partlist-" +
                    std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "-" + std::to_string(tag));
        fs::create_directories(m_folder);
    }

    void TearDown() override {
        std::error_code error;
        fs::permissions(m_folder / "list.txt", fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(m_folder, error);
    }

    std::vector<fs::path> FolderEntries() const {
        std::vector<fs::path> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) {
            entries.push_back(entry.path().filename());
        }
        return entries;
    }

    static std::string FileText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void WriteText(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    fs::path m_folder;
};

const PartListContent kExample{1000, 800, {{250, 120.5F, false}, {300, 300, true}}};

TEST(FormatPartListTest, WritesCrLfLinesWithSixDigits) {
    EXPECT_EQ(FormatPartList(kExample),
              "lumisect definition file\r\n1000 800\r\n250 120.5 0\r\n300 300 1\r\n");
    EXPECT_EQ(
        FormatPartList({1e6F, 2500000, {{1234.5678F, 0.1F, true}, {1e-5F, 123456789.0F, false}}}),
        "lumisect definition file\r\n1e+06 2.5e+06\r\n1234.57 0.1 1\r\n1e-05 1.23457e+08 0\r\n");
    EXPECT_EQ(FormatPartList({}), "lumisect definition file\r\n0 0\r\n");
}

TEST_F(PartListFileTest, WrittenFileReadsBack) {
    const fs::path path = m_folder / "list.txt";
    ASSERT_EQ(WritePartListFile(path, kExample), PartListError::None);
    EXPECT_EQ(FileText(path), FormatPartList(kExample));
    const PartListReadResult result = ReadPartListFile(path, 0, 0);
    ASSERT_EQ(result.error, PartListError::None);
    EXPECT_EQ(result.content, kExample);
    EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"list.txt"}); // no temporary file left
}

TEST_F(PartListFileTest, SavedSizesAreRoundedToSixDigits) {
    const fs::path path = m_folder / "list.txt";
    ASSERT_EQ(WritePartListFile(path, {2000.25F, 1000, {{1234.5678F, 0.123456789F, true}}}),
              PartListError::None);
    const PartListReadResult result = ReadPartListFile(path, 0, 0);
    ASSERT_EQ(result.error, PartListError::None);
    EXPECT_EQ(result.content, (PartListContent{2000.25F, 1000, {{1234.57F, 0.123457F, true}}}));
}

TEST_F(PartListFileTest, SaveReplacesAnExistingFile) {
    const fs::path path = m_folder / "list.txt";
    WriteText(path, std::string(5000, 'x')); // longer than the new text: no old tail may stay
    const PartListContent content{500, 400, {{100, 50, true}}};
    ASSERT_EQ(WritePartListFile(path, content), PartListError::None);
    EXPECT_EQ(FileText(path), FormatPartList(content));
    EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"list.txt"});
}

TEST_F(PartListFileTest, SaveIntoAMissingFolderFails) {
    const fs::path path = m_folder / "missing" / "list.txt";
    EXPECT_EQ(WritePartListFile(path, kExample), PartListError::CannotSave);
    EXPECT_FALSE(fs::exists(m_folder / "missing"));
}

TEST_F(PartListFileTest, SaveOverAFolderFailsAndLeavesIt) {
    const fs::path path = m_folder / "list.txt";
    fs::create_directory(path);
    WriteText(path / "inside.txt", "kept");
    EXPECT_EQ(WritePartListFile(path, kExample), PartListError::CannotSave);
    ASSERT_TRUE(fs::is_directory(path));
    EXPECT_EQ(FileText(path / "inside.txt"), "kept");
    EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"list.txt"});
}

TEST_F(PartListFileTest, SaveOverAReadOnlyFileFailsAndLeavesIt) {
    const fs::path path = m_folder / "list.txt";
    const std::string old = FormatPartList(kExample);
    WriteText(path, old);
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Also for a user who may write it all the same (root, an administrator).
    EXPECT_EQ(WritePartListFile(path, {10, 10, {}}), PartListError::CannotSave);
    EXPECT_EQ(FileText(path), old);
    EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"list.txt"});
}

#ifndef _WIN32
// A disk that fills up while the text is written: the process may write no file beyond a
// few bytes, so the temporary file comes out short and must not replace the good one.
TEST_F(PartListFileTest, FailedWriteLeavesTheOldFile) {
    const fs::path path = m_folder / "list.txt";
    const std::string old = FormatPartList(kExample);
    WriteText(path, old);
    PartListContent larger = kExample;
    larger.parts.resize(200, {12.5F, 7.25F, true});

    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 64;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const PartListError error = WritePartListFile(path, larger);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(error, PartListError::CannotSave);
    EXPECT_EQ(FileText(path), old);
    EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"list.txt"});
}
#endif

TEST_F(PartListFileTest, OpenFailures) {
    EXPECT_EQ(ReadPartListFile(m_folder / "absent.txt", 1, 1).error, PartListError::CannotOpen);
    EXPECT_EQ(ReadPartListFile(m_folder, 1, 1).error, PartListError::CannotOpen);
    WriteText(m_folder / "other.txt", "some other file\r\n1000 800\r\n");
    EXPECT_EQ(ReadPartListFile(m_folder / "other.txt", 1, 1).error, PartListError::WrongFormat);
}

TEST(PartListErrorTextTest, TextsAreTheProgramsOwn) {
    // The misspellings are the program's and stay.
    EXPECT_EQ(PartListErrorText(PartListError::CannotOpen), "Cannot Open file");
    EXPECT_EQ(PartListErrorText(PartListError::WrongFormat),
              "The sofware doesn't rcognize the file's format");
    EXPECT_EQ(PartListErrorText(PartListError::CannotSave), "Cannot Save file");
    EXPECT_EQ(PartListErrorText(PartListError::CannotRead), "Cannot Read file");
    EXPECT_EQ(PartListErrorText(PartListError::NoMemory),
              "There is not enough memory to read the file");
    EXPECT_EQ(PartListErrorText(PartListError::None), "");
}

} // namespace
} // namespace lumisect
