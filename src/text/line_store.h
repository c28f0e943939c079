// The loaded text: a table of 15000 line slots in one heap block, each line in
// a heap block of its own (a length byte and the bytes).
#pragma once
#include <cstddef>
#include <string_view>

namespace text {

constexpr int line_slots = 15000;
constexpr int most_lines = line_slots - 1; // slot 15000 is never filled
constexpr std::size_t slot_bytes = 4;
constexpr std::size_t table_bytes = line_slots * slot_bytes;
constexpr std::size_t table_threshold = 60000; // free memory must exceed this for the table
constexpr std::size_t line_threshold = 2000;   // free memory kept back while lines are stored

// How opening went; the caller reports a failure.
enum class OpenOutcome {
    opened,
    failed, // the file is not open
};

// How loading went; the caller reports a failure.
enum class LoadOutcome {
    loaded,
    read_failed,   // the file is left open
    out_of_memory, // before the table: left open; before a line: closed first
};

// Opens the named file (the user's own bytes) read-only.
OpenOutcome open_text(const char* name);
// Fills the store from the open file; stops at the first failure.
LoadOutcome load_lines();
// Closes the file; any status is read and dropped.
void close_text();
// Gives every block back to the heap.
void release_lines();

// The number of lines loaded plus one.
int next_line();
// Whether slot n (any number) holds a line.
bool has_line(int n);
// The bytes of line n; empty for an empty slot.
std::string_view line(int n);

} // namespace text
