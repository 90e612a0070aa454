// The profile's text read as TOML.
//
// The TOML library asks of characters outside ASCII whether they are white space, and its
// answer runs into undefined behaviour for many of them (its tables have holes). It asks that of
// every character it reads outside comments and strings, while it looks for the end of a key, of
// a number or of white space. So such characters reach it only where they are surely inside a
// comment or a string's text: a profile's own words are all ASCII, and a comment or a string in
// the user's language stays possible. The scan below follows the library's reading just far
// enough to tell where its comments and strings are.

#include "parse.hpp"

#include <vector>

#include "shown.hpp"

namespace orlix::profile {

namespace {

bool outside_ascii(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

/// What ends a number, a date, true or false for the library.
bool ends_value(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case ',':
        case ']':
        case '}':
        case '#':
            return true;
        default:
            return false;
    }
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class Scan {
  public:
    explicit Scan(std::string_view text) : text_(text) {
        // The library skips a byte-order mark.
        if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    }

    std::optional<toml::source_index> first_unsafe_line() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (outside_ascii(c)) return line_;
            if (c == '#') {
                if (!comment()) return line_;
            } else if (c == '"' || c == '\'') {
                if (!string()) return line_;
                value_ = false;
            } else if (value_ && !ends_value(c) && c != '[' && c != '{') {
                if (!bare_value()) return line_;
                value_ = false;
            } else {
                punctuation(c);
                ++at_;
            }
        }
        return std::nullopt;
    }

  private:
    /// To the end of the line.
    bool comment() {
        for (; at_ < text_.size() && text_[at_] != '\n'; ++at_) {
            if (outside_ascii(text_[at_]) && !sure_) return false;
        }
        return true;
    }

    /// A number, a date, true or false: the library reads on to white space, ',', ']', '}' or
    /// '#', quotes and all, and past a space where a date may go on with a time.
    bool bare_value() {
        for (;;) {
            for (; at_ < text_.size() && !ends_value(text_[at_]); ++at_) {
                if (outside_ascii(text_[at_])) return false;
                // Not a string for the library: from here on, where its strings are is a guess.
                if (text_[at_] == '"' || text_[at_] == '\'') sure_ = false;
            }
            if (at_ + 1 < text_.size() && text_[at_] == ' ' && !ends_value(text_[at_ + 1])) {
                ++at_;
                continue;
            }
            return true;
        }
    }

    /// A string of any of the four kinds, up to its closing quote (or the line break that ends
    /// a one-line string, where the library stops with an error).
    bool string() {
        const char quote = text_[at_];
        const std::string_view three = quote == '"' ? R"(""")" : "'''";
        const bool multi = text_.substr(at_, 3) == three;
        if (!multi && text_.substr(at_, 2) == three.substr(0, 2)) {
            at_ += 2;
            return true;
        }
        at_ += multi ? 3 : 1;
        // After a line-ending backslash the library asks of each character whether it is white
        // space, until one is not.
        bool skipping = false;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (outside_ascii(c)) {
                if (skipping || !sure_) return false;
                ++at_;
            } else if (c == quote) {
                if (!multi) {
                    ++at_;
                    return true;
                }
                std::size_t quotes = 0;
                while (quotes < 5 && at_ < text_.size() && text_[at_] == quote) {
                    ++quotes;
                    ++at_;
                }
                if (quotes >= 3) return true;
                skipping = false;
            } else if (c == '\n') {
                if (!multi) return true;
                ++line_;
                ++at_;
            } else if (c == '\\' && quote == '"') {
                ++at_;
                if (at_ == text_.size()) return true;
                // The library asks of the escaped character whether it is white space.
                if (outside_ascii(text_[at_])) return false;
                if (multi && (blank(text_[at_]) || text_[at_] == '\v' || text_[at_] == '\f')) {
                    skipping = true;
                    continue;
                }
                if (text_[at_] == '\n') ++line_;
                ++at_;
                skipping = false;
            } else {
                skipping = skipping && blank(c);
                ++at_;
            }
        }
        return true;
    }

    /// Where a value comes next, which the library reads on to its end without looking for
    /// strings: after '=', and in an array after '[' or ','.
    void punctuation(char c) {
        switch (c) {
            case '\n':
                ++line_;
                if (open_.empty()) value_ = false;
                break;
            case '=':
                value_ = true;
                break;
            case '[':
                if (value_) open_.push_back('[');
                break;
            case '{':
                if (value_) open_.push_back('{');
                value_ = false;
                break;
            case ']':
            case '}':
                if (!open_.empty()) open_.pop_back();
                value_ = false;
                break;
            case ',':
                value_ = !open_.empty() && open_.back() == '[';
                break;
            case ' ':
            case '\t':
            case '\r':
                break;
            default:
                value_ = false;
                break;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    toml::source_index line_ = 1;
    std::vector<char> open_;  ///< the arrays ('[') and inline tables ('{') around `at_`
    bool value_ = false;
    /// False once a quote turned up that the library does not take for a string: nothing
    /// outside ASCII passes after it.
    bool sure_ = true;
};

}  // namespace

std::optional<toml::source_index> unsafe_line(std::string_view text) {
    return Scan(text).first_unsafe_line();
}

Checked<toml::table> parse_text(std::string_view text, std::string_view path) {
    if (auto line = unsafe_line(text)) {
        return Problem{*line, "characters outside ASCII belong in comments and strings only"};
    }
    auto parsed = toml::parse(text, path);
    if (!parsed) {
        return Problem{parsed.error().source().begin.line,
                       shown_message(parsed.error().description())};
    }
    return std::move(parsed).table();
}

}  // namespace orlix::profile
