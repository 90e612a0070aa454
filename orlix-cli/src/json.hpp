#pragma once
// A small writer of JSON documents. The documents of this program are a handful of fixed keys,
// so values are appended to one string in order and the writer only places the separators.

#include <cstdint>
#include <string>
#include <string_view>

namespace orlix::json {

/// Appends `text` as a JSON string: quoted, with '"', '\\' and the control characters escaped,
/// and each ill-formed UTF-8 subpart replaced by U+FFFD, so any bytes give valid JSON.
void append_string(std::string& out, std::string_view text);

class Writer {
  public:
    Writer& begin_object() { return open('{'); }
    Writer& end_object() { return close('}'); }
    Writer& begin_array() { return open('['); }
    Writer& end_array() { return close(']'); }
    /// The key of the next member of the open object.
    Writer& key(std::string_view name);
    Writer& string(std::string_view text);
    Writer& number(std::int64_t value);
    Writer& boolean(bool value);
    Writer& null();

    /// The document written so far, ended by a line break.
    std::string finish() &&;

  private:
    Writer& open(char bracket);
    Writer& close(char bracket);
    void separate();

    std::string out_;
    bool comma_ = false;  ///< a value ends just before: the next value or key needs a comma
};

}  // namespace orlix::json
