#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace key_decoder = platform::key_decoder;
namespace keys = platform::keys;

namespace {

// Keys as text: "a" for a plain byte (its value in hex when not printable), "x48" for extended.
std::string describe(const key_decoder::Key& key) {
    char text[8];
    if (key.extended) std::snprintf(text, sizeof text, "x%02X", key.code);
    else if (key.code >= 0x20 && key.code < 0x7F) std::snprintf(text, sizeof text, "%c", key.code);
    else std::snprintf(text, sizeof text, "%02X", key.code);
    return text;
}

// Feeds the chunks one after another, taking every key that is whole after each;
// at the end, waits out the delay as many times as it takes.
std::string decode(const std::vector<std::string>& chunks) {
    key_decoder::reset();
    std::string out;
    key_decoder::Key key{};
    for (const std::string& chunk : chunks) {
        std::size_t done = 0;
        while (done < chunk.size()) {
            const std::size_t n = std::min(key_decoder::room(), chunk.size() - done);
            key_decoder::push(chunk.data() + done, n);
            done += n;
            while (key_decoder::take(key, false)) out += describe(key) + " ";
        }
    }
    for (int i = 0; i < 4 && !key_decoder::empty(); ++i)
        while (key_decoder::take(key, true)) out += describe(key) + " ";
    EXPECT_TRUE(key_decoder::empty());
    if (!out.empty()) out.pop_back();
    return out;
}

struct Case {
    const char* bytes;
    const char* keys;
};

const Case sequences[] = {
    {"\x1b[A", "x48"},     {"\x1bOA", "x48"},     {"\x1b[B", "x50"},     {"\x1bOB", "x50"},
    {"\x1b[C", "x4D"},     {"\x1bOC", "x4D"},     {"\x1b[D", "x4B"},     {"\x1bOD", "x4B"},
    {"\x1b[H", "x47"},     {"\x1bOH", "x47"},     {"\x1b[1~", "x47"},    {"\x1b[7~", "x47"},
    {"\x1b[F", "x4F"},     {"\x1bOF", "x4F"},     {"\x1b[4~", "x4F"},    {"\x1b[8~", "x4F"},
    {"\x1b[5~", "x49"},    {"\x1b[6~", "x51"},    {"\x1b[1;5D", "x73"},  {"\x1bOd", "x73"},
    {"\x1b[1;5C", "x74"},  {"\x1bOc", "x74"},
};

} // namespace

TEST(Keys, EveryAcceptedSequence) {
    for (const Case& c : sequences) EXPECT_EQ(decode({c.bytes}), c.keys) << c.bytes + 1;
}

TEST(Keys, SequencesSplitAtEveryPositionStillDecode) {
    for (const Case& c : sequences) {
        const std::string bytes = c.bytes;
        for (std::size_t cut = 1; cut < bytes.size(); ++cut)
            EXPECT_EQ(decode({bytes.substr(0, cut), bytes.substr(cut)}), c.keys) << bytes.substr(1) << " cut " << cut;
        std::vector<std::string> single;
        for (char b : bytes) single.emplace_back(1, b);
        EXPECT_EQ(decode(single), c.keys) << bytes.substr(1);
    }
}

TEST(Keys, OtherInput) {
    const Case cases[] = {
        {"q", "q"},
        {"\x1b", "1B"},                        // a lone ESC, once the delay has passed
        {"\x1b\x1b", "1B 1B"},
        {"\x03", "03"},                        // Ctrl+C is a plain byte here
        {"\x1bOP", "xFF"},                     // F1
        {"\x1b[2~", "xFF"},                    // Insert
        {"\x1b[15~", "xFF"},                   // F5
        {"\x1b[<0;10;5M", "xFF"},              // an SGR mouse report
        {"\x1b[M !!", "xFF"},                  // an X10 mouse report and its three bytes
        {"\x1b[I\x1b[O", "xFF xFF"},           // focus in and out
        {"\x1bx", "xFF"},                      // Alt+x
        {"\x1b[", "xFF"},                      // cut off for good: no key, never ESC
        {"\x1b[1;5", "xFF"},
        {"\x1bO", "xFF"},
        {"\x1b[1\x03", "xFF 03"},              // a control byte ends a malformed sequence
        {"\x1bO\x03", "xFF 03"},
        {"\x1b\x03", "1B 03"},                  // ESC, then Ctrl+C
        {"\xc3\xa4", "C3 A4"},                 // UTF-8 letters are plain bytes
        {"\x1b[B\x1b[B\x1b[Bq", "x50 x50 x50 q"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode({c.bytes}), c.keys) << c.bytes;
}

TEST(Keys, EndlessParametersAreSkippedInBoundedSpace) {
    std::string flood = "\x1b[";
    flood += std::string(10000, '1');
    EXPECT_EQ(decode({flood, "~q"}), "xFF q");
    EXPECT_EQ(decode({flood + "~\x1b[A"}), "xFF x48");
}

TEST(Keys, DelaysAreLongerInsideASequence) {
    key_decoder::reset();
    key_decoder::push("\x1b", 1);
    key_decoder::Key key{};
    EXPECT_FALSE(key_decoder::take(key, false));
    EXPECT_EQ(key_decoder::delay_ms(), key_decoder::escape_delay_ms);
    key_decoder::push("[", 1);
    EXPECT_FALSE(key_decoder::take(key, false));
    EXPECT_EQ(key_decoder::delay_ms(), key_decoder::sequence_delay_ms);
    EXPECT_GT(key_decoder::sequence_delay_ms, key_decoder::escape_delay_ms);
    key_decoder::push("A", 1);
    ASSERT_TRUE(key_decoder::take(key, false));
    EXPECT_EQ(describe(key), "x48");
}
