/*
 * Builds an absolute path from text alone: the working directory's components come first when the
 * name is relative, then the name's own. Symbolic links are not followed, and the name need not
 * exist.
 */
#include "platform/files.h"

#include <limits.h>
#include <unistd.h>

namespace platform::files {
namespace {

// Appends one path component, resolving "." and "..", to an absolute path.
void append_component(std::string& path, std::string_view component) {
    if (component.empty() || component == ".") return;
    if (component == "..") {
        const auto slash = path.find_last_of('/');
        // The path starts with "/", so a slash is found; "/a/b" becomes "/a", while "/a" and "/"
        // both end as "/".
        path.erase(slash == 0 ? 1 : slash);
        return;
    }
    if (path.back() != '/') path += '/';
    path += component;
}

void append_components(std::string& path, std::string_view rest) {
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        append_component(path, rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
}

} // namespace

ByteString shortened_path_head(std::string_view) { return make_string("/..."); }

std::string full_path(std::string_view name) {
    std::string path = "/";
    if (name.empty() || name.front() != '/') {
        char directory[PATH_MAX];
        // When the working directory cannot be read, a relative name is taken from the root.
        if (::getcwd(directory, sizeof directory) != nullptr) append_components(path, directory);
    }
    append_components(path, name);
    return path;
}

} // namespace platform::files
