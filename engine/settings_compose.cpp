// The library's config writer, rebuilt in memory: the save checks and writes exactly the bytes
// the library would have written, with no file of its own to hand it.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/settings.h"

namespace {

// What one line of the file is to the library.
struct Entry {
    enum Kind { BLANK, TEXT, HEADER, KEY } kind;
    std::string name;  // HEADER: "[section]"; KEY: the key as the file spells it
    std::string data;  // TEXT: the line as it stands; KEY: the value
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Names match whatever the case of their ASCII letters (and only theirs: no locale).
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (folded(a[i]) != folded(b[i])) return false;
    return true;
}

Entry parse_line(const std::string& line) {
    if (line.empty()) return {Entry::BLANK, {}, {}};
    size_t first = 0;
    while (first < line.size() && is_blank(line[first])) first++;
    // A line of blanks is no blank line to the writer: it is kept as it is, like a comment.
    if (first == line.size() || line[first] == '#') return {Entry::TEXT, {}, line};
    size_t last = line.size();
    while (is_blank(line[last - 1])) last--;
    if (line[first] == '[') {
        const std::string trimmed = line.substr(first, last - first);
        // The library's names end at a '#': "[A#b]" is no header but a key "[A" of the section
        // above, with the value "#b]", written back as its trimmed line.
        if (trimmed.find('#') != std::string::npos) return {Entry::TEXT, {}, trimmed};
        return {Entry::HEADER, trimmed, {}};
    }
    size_t key_end = first;
    while (key_end < line.size() && !is_blank(line[key_end]) && line[key_end] != '=') key_end++;
    size_t value = line.find('=', key_end);
    value = value == std::string::npos ? last : value;
    // Every '=' and blank after the key's '=' goes before the value; trailing blanks go too.
    while (value < last && (line[value] == '=' || is_blank(line[value]))) value++;
    return {Entry::KEY, line.substr(first, key_end - first), line.substr(value, last - value)};
}

// A comment, a line of blanks or a key with a value: a new section after it gets a blank line
// first. After a header or a key with no value it gets none.
bool holds_text(const Entry& e) { return !e.data.empty(); }

void set_value(std::vector<Entry>& entries, const SettingValue& v) {
    const std::string header = std::string("[") + v.section + "]";
    const std::string key = v.key;
    const std::string value = std::to_string(v.value);
    size_t first_header = entries.size();
    bool in_section = false;
    for (size_t i = 0; i < entries.size(); i++) {
        Entry& e = entries[i];
        if (e.kind == Entry::HEADER) {
            // A section may stand in the file more than once: a key is looked for in every one.
            in_section = same_name(e.name, header);
            if (in_section && first_header == entries.size()) first_header = i;
        } else if (in_section && e.kind == Entry::KEY && same_name(e.name, key)) {
            e.data = value;  // the first one wins; the key keeps the file's spelling
            return;
        }
    }
    Entry added = {Entry::KEY, key, value};
    if (first_header < entries.size()) {
        // A section ends at its first blank line, whatever headers come before it.
        size_t at = first_header + 1;
        while (at < entries.size() && entries[at].kind != Entry::BLANK) at++;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), added);
        return;
    }
    if (!entries.empty() && holds_text(entries.back())) entries.push_back({Entry::BLANK, {}, {}});
    entries.push_back({Entry::HEADER, header, {}});
    entries.push_back(added);
}

}  // namespace

std::string settings_compose(const std::string& clean, const SettingValue* values, size_t count) {
    // Nothing set, nothing written: the library leaves the file as it found it.
    if (count == 0) return clean;
    std::vector<Entry> entries;
    for (size_t pos = 0; pos < clean.size();) {
        size_t end = clean.find('\n', pos);
        if (end == std::string::npos) end = clean.size();
        entries.push_back(parse_line(clean.substr(pos, end - pos)));
        pos = end + 1;
    }
    for (size_t i = 0; i < count; i++) set_value(entries, values[i]);
    std::string out;
    for (const Entry& e : entries) {
        switch (e.kind) {
            case Entry::BLANK: break;
            case Entry::TEXT: out += e.data; break;
            case Entry::HEADER: out += e.name; break;
            case Entry::KEY: out += e.name + " = " + e.data; break;
        }
        out += '\n';
    }
    return out;
}
