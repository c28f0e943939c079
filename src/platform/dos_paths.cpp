/*
 * Builds full path names from text alone, without asking the system whether anything exists.
 * resolve() splits the name and the current directory into root and rest, stacks the directory's
 * components before the name's own when the name is relative, and joins them with backslashes in
 * upper case. The pieces are views into the two arguments; only the joined path is a new string.
 */
#include "platform/dos_paths.h"

#include <vector>

namespace platform::dos_paths {
namespace {

constexpr char separator = '\\';
constexpr std::string_view shortened_mark = "\\...";

bool is_separator(char c) { return c == '\\' || c == '/'; }

// A path split into its root ("C:", "\\SERVER\SHARE", or none) and the rest.
struct Rooted {
    std::string_view root;
    std::string_view rest;
};

// The end of the network name's part that starts at from: up to the next separator.
std::size_t part_end(std::string_view path, std::size_t from) {
    while (from < path.size() && !is_separator(path[from])) ++from;
    return from;
}

Rooted split_root(std::string_view path) {
    if (names_drive(path)) return {path.substr(0, 2), path.substr(2)};
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        // For "\\SERVER\SHARE\DIR" server_end is 8 and share_end 14, which leaves "\DIR" as the
        // rest; a name without a share is all root.
        const std::size_t server_end = part_end(path, 2);
        const std::size_t share_end = server_end < path.size() ? part_end(path, server_end + 1) : server_end;
        return {path.substr(0, share_end), path.substr(share_end)};
    }
    return {{}, path};
}

bool is_network_name(std::string_view root) { return !root.empty() && is_separator(root[0]); }

// Neither case nor the kind of slash counts, so "c:" matches "C:".
bool same_root(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_upper(a[i]) != ascii_upper(b[i]) && !(is_separator(a[i]) && is_separator(b[i]))) return false;
    }
    return true;
}

// Adds the components of rest, resolving "." and "..".
void add_components(std::vector<std::string_view>& components, std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size()) {
        const std::size_t end = part_end(rest, i);
        const std::string_view component = rest.substr(i, end - i);
        if (component == "..") {
            // With nothing left to remove, ".." is ignored, which keeps the path from climbing
            // above its root.
            if (!components.empty()) components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        i = end + 1;
    }
}

void upper_case(std::string& text) {
    for (char& c : text) c = ascii_upper(c);
}

} // namespace

bool names_drive(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }

std::string resolve(std::string_view name, std::string_view directory) {
    const Rooted given = split_root(name);
    const Rooted current = split_root(directory);
    const std::string_view root = given.root.empty() ? current.root : given.root;
    const bool absolute = is_network_name(given.root) || (!given.rest.empty() && is_separator(given.rest[0]));
    std::vector<std::string_view> components;
    // The directory counts only for a relative name on its own root: "D:texte" against "C:\TEXTE"
    // starts from the root of D and gives "D:\TEXTE".
    if (!absolute && same_root(root, current.root)) add_components(components, current.rest);
    add_components(components, given.rest);

    std::string path(root);
    for (char& c : path)
        if (c == '/') c = separator;
    for (std::string_view component : components) {
        path += separator;
        path += component;
    }
    // A bare root still needs its separator: "C:" without components becomes "C:\".
    if (components.empty()) path += separator;
    upper_case(path);
    return path;
}

ByteString shortened_head(std::string_view full_path) {
    ByteString head = make_string(full_path.substr(0, 2));
    append_what_fits(head, shortened_mark);
    return head;
}

} // namespace platform::dos_paths
