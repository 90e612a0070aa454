// Reads a pattern into its tree: the usual regular expression syntax (as RE2 and Perl write
// it), in UTF-8. Everything it cannot honour exactly it refuses with a short reason.

#include <string>

#include "pattern/syntax.hpp"

namespace orlix::pattern {

namespace {

// Applies to each written count by itself: "a{1000}" is accepted and "a{1001}" is refused.
constexpr std::uint32_t MAX_REPEAT = 1000;
// Every open group adds a round of nested calls, so this bounds the depth of the recursion.
constexpr unsigned MAX_NESTING = 1000;
// Stands for "no node was made" and must not be used as an index.
constexpr std::uint32_t NO_NODE = UINT32_MAX;

// ASCII only; it serves group names and the check on unknown escapes.
bool is_word(std::uint32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Flags {
    bool fold = false;         ///< i: letters match either case
    bool dot_newline = false;  ///< s: '.' matches a line break too
    bool multi_line = false;   ///< m: ^ and $ match at line breaks too
};

// A recursive descent: alternation calls concatenation, which calls atom, which calls group, which
// calls alternation again. Nodes and classes are appended to the result and refer to each other by
// index, children before their parents. A refusal is thrown as an exception and so leaves from any
// depth, dropping the unfinished tree.
class Parser {
  public:
    explicit Parser(std::string_view pattern) : p_(pattern) {}

    Syntax run() {
        syntax_.root = alternation(0);
        if (more()) refuse("unexpected ): ", p_);  // only a ')' ends an alternation early
        return std::move(syntax_);
    }

  private:
    std::string_view p_;
    std::size_t pos_ = 0;
    // The flags in force at pos_. Each literal, class or assertion takes them into account when it
    // is made, so a later change does not reach back.
    Flags flags_;
    bool quoting_ = false;  ///< inside \Q...\E
    Syntax syntax_;

    [[noreturn]] static void refuse(std::string_view why, std::string_view what) {
        throw Refusal{std::string(why) + std::string(what)};
    }
    // peek() and pattern_char() read at pos_ without a test of their own, so callers check this
    // first.
    bool more() const { return pos_ < p_.size(); }
    char peek() const { return p_[pos_]; }
    bool at(std::string_view s) const { return p_.substr(pos_).starts_with(s); }
    /// Where the character at pos_ ends, for texts that show it whole.
    std::size_t through_char() const {
        std::size_t len = 0;
        if (more()) decode_unit(p_.substr(pos_), len);
        return pos_ + len;
    }

    // Returns an index and not a pointer, because the vector moves its nodes as it grows.
    std::uint32_t node(Node n) {
        syntax_.nodes.push_back(std::move(n));
        return static_cast<std::uint32_t>(syntax_.nodes.size() - 1);
    }
    std::uint32_t char_node(CharClass c) {
        syntax_.classes.push_back(std::move(c));
        return node({.kind = Node::Kind::Char,
                     .cls = static_cast<std::uint32_t>(syntax_.classes.size() - 1),
                     .children = {}});
    }
    // Case folding is settled here, in the tree: under (?i) a 'k' becomes the class of 'K' and
    // 'k'.
    std::uint32_t literal(std::uint32_t c) {
        CharClass cls{{{c, c}}};
        return char_node(flags_.fold ? case_folded(cls) : cls);
    }
    std::uint32_t assertion(Assertion a) {
        return node({.kind = Node::Kind::Assert, .assertion = a, .children = {}});
    }

    // An empty branch is allowed: "a||b" has three branches, the middle one being an empty node. A
    // single branch is returned as it is, without an Alternate around it.
    std::uint32_t alternation(unsigned depth) {
        if (depth > MAX_NESTING) refuse("expression nests too deeply", "");
        std::vector<std::uint32_t> branches{concatenation(depth)};
        while (more() && peek() == '|') {
            ++pos_;
            branches.push_back(concatenation(depth));
        }
        if (branches.size() == 1) return branches[0];
        return node({.kind = Node::Kind::Alternate, .children = std::move(branches)});
    }

    // Reads items up to a '|', a ')' or the end, and leaves that character to the caller.
    // `repeatable` and `last_op` follow what came just before, both to judge an operator and to
    // word its refusal.
    std::uint32_t concatenation(unsigned depth) {
        std::vector<std::uint32_t> items;
        bool repeatable = false;  // the last item may take a repetition operator
        std::size_t last_op = std::string_view::npos;  // where the last item's operator began
        while (more()) {
            if (quoting_) {
                // Between \Q and \E even '|', ')' and '*' are literals. Without an \E the quoting
                // runs to the end of the pattern.
                if (at("\\E")) {
                    pos_ += 2;
                    quoting_ = false;
                    continue;
                }
                // Each quoted character is an item of its own, so in "\Qab\E+" the plus repeats
                // just the b.
                items.push_back(literal(pattern_char()));
                repeatable = true;
                last_op = std::string_view::npos;
                continue;
            }
            const char c = peek();
            if (c == '|' || c == ')') break;
            const std::size_t start = pos_;
            std::uint32_t min = 0, max = 0;
            if (repetition(min, max)) {
                // Taken before a lazy '?' is skipped, so the size error shows the braces alone.
                std::string_view braces = p_.substr(start, pos_ - start);
                if (more() && peek() == '?') ++pos_;  // lazy: the same for a yes/no match
                // In "a**" the second star follows an operator that began at 1, so the refusal
                // shows "**". In "*a" nothing came before, so the star is reported as missing its
                // argument.
                if (!repeatable) {
                    if (last_op != std::string_view::npos) {
                        refuse("bad repetition operator: ", p_.substr(last_op, pos_ - last_op));
                    }
                    refuse("missing argument to repetition operator: ",
                           p_.substr(start, pos_ - start));
                }
                // Refuses "a{1001}" and "a{3,2}". An open upper end, as in "a{2,}", is exempt from
                // both tests on max.
                if (min > MAX_REPEAT || (max != UNBOUNDED && (max > MAX_REPEAT || max < min))) {
                    refuse("invalid repetition size: ", braces);
                }
                // The new node takes the place of the item it repeats, which becomes its only
                // child.
                items.back() = node({.kind = Node::Kind::Repeat,
                                     .min = min,
                                     .max = max,
                                     .children = {items.back()}});
                repeatable = false;
                last_op = start;
                continue;
            }
            const std::uint32_t item = atom(depth);
            last_op = std::string_view::npos;
            // A flag group or \Q produces no item, so an operator right after it, as in "(?i)*",
            // is refused.
            repeatable = item != NO_NODE;
            if (item != NO_NODE) items.push_back(item);
        }
        // Reached for "()", for an empty pattern and for the empty side of "a|".
        if (items.empty()) return node({});
        if (items.size() == 1) return items[0];
        return node({.kind = Node::Kind::Concat, .children = std::move(items)});
    }

    /// Reads a repetition operator; a '{' that does not read as one is a literal.
    bool repetition(std::uint32_t& min, std::uint32_t& max) {
        switch (peek()) {
            case '*':
                min = 0, max = UNBOUNDED, ++pos_;
                return true;
            case '+':
                min = 1, max = UNBOUNDED, ++pos_;
                return true;
            case '?':
                min = 0, max = 1, ++pos_;
                return true;
            case '{':
                break;
            default:
                return false;
        }
        // Works on a copy of the position. pos_ moves only once the closing brace is found, so
        // after a false return the '{' is still there for atom to read as a literal.
        std::size_t i = pos_ + 1;
        auto number = [&](std::uint32_t& value) {
            const std::size_t first = i;
            value = 0;
            while (i < p_.size() && p_[i] >= '0' && p_[i] <= '9')
                value = value * 10 + (p_[i++] - '0');
            // Eight digits reach at most 99999999, which fits in 32 bits. A longer run may wrap,
            // but its value is dropped with the false result.
            return i > first && i - first <= 8;  // longer counts are no repetition
        };
        // A count needs its lower end, so "{,3}" is literal text.
        if (!number(min)) return false;
        max = min;
        if (i < p_.size() && p_[i] == ',') {
            ++i;
            if (i < p_.size() && p_[i] == '}') {
                max = UNBOUNDED;
            } else if (!number(max)) {
                return false;
            }
        }
        if (i >= p_.size() || p_[i] != '}') return false;
        pos_ = i + 1;
        return true;
    }

    /// One atom; NO_NODE for a flag group, which only changes the flags.
    std::uint32_t atom(unsigned depth) {
        switch (peek()) {
            case '(':
                return group(depth);
            case '[':
                return bracket_class();
            case '.': {
                ++pos_;
                // UNIT_NOT_UTF8 is the top of the unit range, so '.' also matches a byte that is
                // not valid UTF-8.
                if (flags_.dot_newline) return char_node(CharClass{{{0, UNIT_NOT_UTF8}}});
                return char_node(CharClass{{{0, '\n' - 1}, {'\n' + 1, UNIT_NOT_UTF8}}});
            }
            case '^':
                ++pos_;
                return assertion(flags_.multi_line ? Assertion::BeginLine : Assertion::BeginText);
            case '$':
                ++pos_;
                return assertion(flags_.multi_line ? Assertion::EndLine : Assertion::EndText);
            case '\\':
                return escape();
            default:
                // Includes a ']' or '}' outside any class, and a '{' that repetition turned down.
                return literal(pattern_char());
        }
    }

    std::uint32_t group(unsigned depth) {
        const std::size_t open = pos_++;
        // Saved before the group's own flags are read and restored at its end, so in "(?i:a)b" the
        // b keeps its case. The early return for a flag group skips the restore on purpose; the
        // enclosing group undoes the change when it closes.
        const Flags outer = flags_;
        if (more() && peek() == '?') {
            ++pos_;
            // Both "(?P<name>" and "(?<name>" are accepted. Captures are not recorded: the name is
            // checked and dropped, and the group yields its body's node.
            if (at("P<") || at("<")) {
                pos_ += peek() == 'P' ? 2 : 1;
                capture_name(open);
            } else if (!group_flags(open)) {
                return NO_NODE;  // "(?i)": the flags hold to the end of the enclosing group
            }
        }
        const std::uint32_t inner = alternation(depth + 1);
        // alternation stops at a ')' or at the end, so if characters remain, the next one is the
        // ')' stepped over below.
        if (!more()) refuse("missing ): ", p_);
        ++pos_;
        flags_ = outer;
        return inner;
    }

    // Expects pos_ just after the '<'. A lookbehind such as "(?<=a)" also arrives here and is
    // refused, since '=' cannot be part of a name.
    void capture_name(std::size_t open) {
        const std::size_t end = p_.find('>', pos_);
        if (end == std::string_view::npos) refuse("invalid named capture group: ", p_.substr(open));
        const std::string_view name = p_.substr(pos_, end - pos_);
        bool valid = !name.empty();
        for (char c : name) valid = valid && is_word(static_cast<unsigned char>(c));
        if (!valid) refuse("invalid named capture group: ", p_.substr(open, end + 1 - open));
        pos_ = end + 1;
    }

    /// Reads "i-s:" or "i)" after "(?"; true when a group body follows.
    bool group_flags(std::size_t open) {
        bool negate = false, flag_seen = false;
        // Flags take effect as they are read. In "(?i-s:" the i turns folding on, the '-' switches
        // to clearing, and the s turns dot_newline off.
        for (;;) {
            if (!more()) refuse("invalid perl operator: ", p_.substr(open));
            const char c = peek();
            std::size_t len = 1;
            // Decoded just so that a refusal shows the whole character. Moving on by one byte
            // below is enough, as every accepted character is ASCII.
            decode_unit(p_.substr(pos_), len);
            const std::string_view so_far = p_.substr(open, pos_ + len - open);
            auto bad = [&] { refuse("invalid perl operator: ", so_far); };
            ++pos_;
            switch (c) {
                case 'i':
                    flags_.fold = !negate, flag_seen = true;
                    break;
                case 's':
                    flags_.dot_newline = !negate, flag_seen = true;
                    break;
                case 'm':
                    flags_.multi_line = !negate, flag_seen = true;
                    break;
                case 'U':
                    flag_seen = true;
                    break;  // lazy by default: the same for a yes/no match
                case '-':
                    if (negate) bad();
                    negate = true;
                    // Cleared so that at least one flag has to follow the '-': "(?i-)" is refused.
                    flag_seen = false;
                    break;
                case ':':
                case ')':
                    // "(?:" is a plain group; "(?)" and a '-' before nothing say nothing
                    if (negate ? !flag_seen : !flag_seen && c == ')') bad();
                    return c == ':';
                // Lookaheads such as "(?=" and "(?!" end here.
                default:
                    bad();
            }
        }
    }

    std::uint32_t pattern_char() {
        std::size_t len = 0;
        const std::uint32_t c = decode_unit(p_.substr(pos_), len);
        if (c == UNIT_NOT_UTF8) refuse("invalid UTF-8", "");
        pos_ += len;
        return c;
    }

    // Handles escapes outside brackets. Those that stand for a single character are left to
    // escaped_char, which bracket classes share.
    std::uint32_t escape() {
        if (pos_ + 1 >= p_.size()) refuse("trailing \\", "");
        const char c = p_[pos_ + 1];
        CharClass cls;
        if (perl_class(c, cls)) {
            pos_ += 2;
            return char_node(flags_.fold ? case_folded(cls) : cls);
        }
        switch (c) {
            // \A and \z keep to the ends of the text even under (?m), unlike ^ and $.
            case 'A':
                pos_ += 2;
                return assertion(Assertion::BeginText);
            case 'z':
                pos_ += 2;
                return assertion(Assertion::EndText);
            case 'b':
                pos_ += 2;
                return assertion(Assertion::WordBoundary);
            case 'B':
                pos_ += 2;
                return assertion(Assertion::NotWordBoundary);
            case 'Q':
                pos_ += 2;
                quoting_ = true;
                return NO_NODE;
            case 'C':
                refuse("\\C (any byte) is not supported", "");
            default:
                return literal(escaped_char());
        }
    }

    /// The character an escape stands for, in or out of a bracket class.
    std::uint32_t escaped_char() {
        // `start` stays on the backslash, so that refusals can quote the escape from its
        // beginning.
        const std::size_t start = pos_++;
        if (!more()) refuse("trailing \\", "");
        const char c = peek();
        ++pos_;
        switch (c) {
            case 'a':
                return 0x07;
            case 'f':
                return '\f';
            case 'n':
                return '\n';
            case 'r':
                return '\r';
            case 't':
                return '\t';
            case 'v':
                return 0x0B;
            // Up to two more octal digits follow the 0: "\012" gives 1 * 8 + 2 = 10, while in
            // "\08" the 8 is left as a literal.
            case '0': {
                std::uint32_t value = 0;
                for (int i = 0; i < 2 && more() && peek() >= '0' && peek() <= '7'; ++i) {
                    value = value * 8 + static_cast<std::uint32_t>(p_[pos_++] - '0');
                }
                return value;
            }
            case 'p':
            case 'P': {
                // Finds how much to quote: "\pL" takes one character after the p, "\p{Greek}" runs
                // to the brace, and an unclosed brace quotes the rest.
                const std::size_t end = more() && peek() == '{' ? p_.find('}', pos_) : pos_;
                refuse("Unicode character classes are not supported: ",
                       p_.substr(start, end == std::string_view::npos ? end : end + 1 - start));
            }
            case 'x':
                return hex_escape(start);
            default:
                break;
        }
        if (c >= '1' && c <= '9') refuse("backreferences are not supported", "");
        const auto u = static_cast<unsigned char>(c);
        // any other ASCII character but a letter or digit stands for itself
        if (u < 0x80 && (u == '_' || !is_word(u))) return u;
        // The character may take several bytes, so it is decoded again from just after the
        // backslash to quote it whole. Letters such as \b in a bracket class also end here.
        std::size_t len = 1;
        decode_unit(p_.substr(start + 1), len);
        refuse("invalid escape sequence: ", p_.substr(start, 1 + len));
    }

    std::uint32_t hex_escape(std::size_t start) {
        std::uint32_t value = 0;
        if (more() && peek() == '{') {
            ++pos_;
            std::size_t digits = 0;
            for (; more() && hex_value(peek()) >= 0; ++pos_, ++digits) {
                // Once past the limit the value stops growing, so a long run of digits cannot wrap
                // round to a small number. The remaining digits are still read, and the test below
                // refuses the value.
                if (value <= 0x10FFFF)
                    value = value * 16 + static_cast<std::uint32_t>(hex_value(peek()));
            }
            if (digits == 0 || !more() || peek() != '}' || value > 0x10FFFF) {
                refuse("invalid escape sequence: ", p_.substr(start, through_char() - start));
            }
            ++pos_;
            return value;
        }
        // Without braces exactly two digits are needed: "\x41" is 'A', and "\x4" at the end is
        // refused.
        for (int i = 0; i < 2; ++i) {
            if (!more() || hex_value(peek()) < 0) {
                refuse("invalid escape sequence: ", p_.substr(start, through_char() - start));
            }
            value = value * 16 + static_cast<std::uint32_t>(hex_value(p_[pos_++]));
        }
        return value;
    }

    std::uint32_t bracket_class() {
        const std::size_t open = pos_++;
        const bool negate = more() && peek() == '^';
        if (negate) ++pos_;
        CharClass cls;
        // A ']' in first place is a member, so "[]a]" holds ']' and 'a', and "[]" is refused as
        // unclosed. The same holds after a '^'.
        for (bool first = true;; first = false) {
            if (!more()) refuse("missing ]: ", p_.substr(open));
            if (peek() == ']' && !first) {
                ++pos_;
                break;
            }
            if (at("[:")) {
                // The search starts after "[:", so the colon of "[:]" is not used twice. Without a
                // closing ":]" the '[' is an ordinary member.
                if (const std::size_t end = p_.find(":]", pos_ + 2);
                    end != std::string_view::npos) {
                    add(cls, posix_class(p_.substr(pos_, end + 2 - pos_)));
                    pos_ = end + 2;
                    continue;
                }
            }
            const std::size_t item = pos_;
            CharClass perl;
            if (peek() == '\\' && pos_ + 1 < p_.size() && perl_class(p_[pos_ + 1], perl)) {
                add(cls, perl);
                pos_ += 2;
                continue;
            }
            const std::uint32_t lo = class_char();
            std::uint32_t hi = lo;
            // A '-' right before the closing bracket is a member: "[a-]" holds 'a' and '-', while
            // "[a-c]" is a range.
            if (more() && peek() == '-' && pos_ + 1 < p_.size() && p_[pos_ + 1] != ']') {
                ++pos_;
                // A class such as \d has no single upper end, so "[a-\d]" is refused.
                if (peek() == '\\' && pos_ + 1 < p_.size() && perl_class(p_[pos_ + 1], perl)) {
                    refuse("invalid character class range: ", p_.substr(item, pos_ + 2 - item));
                }
                hi = class_char();
                if (hi < lo)
                    refuse("invalid character class range: ", p_.substr(item, pos_ - item));
            }
            cls.ranges.push_back({lo, hi});
        }
        // Members were added in the order written, and both steps below need sorted, merged
        // ranges.
        normalize(cls);
        // Folding has to come before negation. "(?i)[^a]" then leaves out both 'a' and 'A'; in the
        // other order, the 'A' in the negated set would bring 'a' back.
        if (flags_.fold) cls = case_folded(cls);
        return char_node(negate ? negated(cls) : cls);
    }

    // Operators such as '.', '*' and '(' have no special meaning in brackets and are read as plain
    // characters.
    std::uint32_t class_char() { return peek() == '\\' ? escaped_char() : pattern_char(); }

    /// "[:alpha:]" or "[:^alpha:]".
    static CharClass posix_class(std::string_view text) {
        // The caller passes at least "[::]", so the subtraction cannot go below zero. That
        // shortest text gives an empty name, which is refused as unknown.
        std::string_view name = text.substr(2, text.size() - 4);
        const bool negate = name.starts_with('^');
        if (negate) name.remove_prefix(1);
        const auto cls = named_class(name);
        if (!cls) refuse("invalid character class range: ", text);
        return negate ? negated(*cls) : *cls;
    }
};

}  // namespace

// A pattern that cannot be honoured leaves by a thrown Refusal with the reason, so the caller has
// to catch it.
Syntax parse(std::string_view pattern) {
    return Parser(pattern).run();
}

}  // namespace orlix::pattern
