// Compiles a parsed pattern to a Thompson automaton and runs it over a text with all threads
// in step: each instruction is visited at most once per text position, so the work is the
// text length times the program size, never more.

#include <algorithm>

#include "pattern/syntax.hpp"

namespace orlix::pattern {

namespace {

/// Instructions the node compiles to, saturating just above the bound so that nested
/// repetitions cannot overflow.
std::uint64_t program_size(const Syntax& s, std::uint32_t n) {
    constexpr std::uint64_t CAP = std::uint64_t{MAX_PROGRAM_SIZE} + 1;
    const Node& node = s.nodes[n];
    std::uint64_t size = 0;
    switch (node.kind) {
        case Node::Kind::Empty:
            break;
        case Node::Kind::Char:
        case Node::Kind::Assert:
            size = 1;
            break;
        case Node::Kind::Concat:
        case Node::Kind::Alternate:
            for (auto child : node.children) size = std::min(CAP, size + program_size(s, child));
            // each branch but the last: a split before it and a jump after it
            if (node.kind == Node::Kind::Alternate) size += 2 * (node.children.size() - 1);
            break;
        case Node::Kind::Repeat: {
            const std::uint64_t body = program_size(s, node.children[0]);
            if (node.max == UNBOUNDED) {
                size = node.min == 0 ? body + 2 : node.min * body + 1;
            } else {
                size = node.min * body + (node.max - node.min) * (body + 1);
            }
            break;
        }
    }
    return std::min(CAP, size);
}

class Compiler {
  public:
    Compiler(const Syntax& s, Program& p) : s_(s), p_(p) {}

    void node(std::uint32_t n) {
        const Node& node = s_.nodes[n];
        switch (node.kind) {
            case Node::Kind::Empty:
                break;
            case Node::Kind::Char:
                p_.insts[emit(Op::Char)].cls = node.cls;
                break;
            case Node::Kind::Assert:
                p_.insts[emit(Op::Assert)].assertion = node.assertion;
                break;
            case Node::Kind::Concat:
                for (auto child : node.children) this->node(child);
                break;
            case Node::Kind::Alternate: {
                std::vector<std::uint32_t> jumps;
                for (std::size_t i = 0; i + 1 < node.children.size(); ++i) {
                    const std::uint32_t split = emit(Op::Split);
                    this->node(node.children[i]);
                    jumps.push_back(emit(Op::Jump));
                    p_.insts[split].out1 = here();
                }
                this->node(node.children.back());
                for (auto j : jumps) p_.insts[j].out = here();
                break;
            }
            case Node::Kind::Repeat:
                repeat(node);
                break;
        }
    }

    std::uint32_t emit(Op op) {
        p_.insts.push_back({.op = op, .out = here() + 1});
        return here() - 1;
    }

  private:
    const Syntax& s_;
    Program& p_;

    std::uint32_t here() const { return static_cast<std::uint32_t>(p_.insts.size()); }

    void repeat(const Node& node) {
        const std::uint32_t body = node.children[0];
        if (node.max == UNBOUNDED && node.min == 0) {  // loop: split body, out; body; jump back
            const std::uint32_t split = emit(Op::Split);
            this->node(body);
            p_.insts[emit(Op::Jump)].out = split;
            p_.insts[split].out1 = here();
            return;
        }
        if (node.max == UNBOUNDED) {  // min - 1 copies, then body; split back, out
            for (std::uint32_t i = 1; i < node.min; ++i) this->node(body);
            const std::uint32_t loop = here();
            this->node(body);
            p_.insts[emit(Op::Split)].out1 = loop;
            return;
        }
        for (std::uint32_t i = 0; i < node.min; ++i) this->node(body);
        std::vector<std::uint32_t> skips;  // each optional copy may be skipped to the end
        for (std::uint32_t i = node.min; i < node.max; ++i) {
            skips.push_back(emit(Op::Split));
            this->node(body);
        }
        for (auto s : skips) p_.insts[s].out1 = here();
    }
};

/// A set of instruction indexes with constant-time insert, membership and clear, listed in
/// insertion order.
class ThreadSet {
  public:
    explicit ThreadSet(std::size_t n) : dense_(n), sparse_(n) {}
    bool insert(std::uint32_t pc) {
        const std::uint32_t i = sparse_[pc];
        if (i < size_ && dense_[i] == pc) return false;
        sparse_[pc] = size_;
        dense_[size_++] = pc;
        return true;
    }
    void clear() { size_ = 0; }
    const std::uint32_t* begin() const { return dense_.data(); }
    const std::uint32_t* end() const { return dense_.data() + size_; }

  private:
    std::vector<std::uint32_t> dense_;
    std::vector<std::uint32_t> sparse_;
    std::uint32_t size_ = 0;
};

bool is_word_byte(int b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

/// The bytes on either side of a position, -1 beyond the text: all a zero-width test needs.
struct Position {
    int before;
    int after;
};

bool holds(Assertion a, Position at) {
    switch (a) {
        case Assertion::BeginText:
            return at.before < 0;
        case Assertion::EndText:
            return at.after < 0;
        case Assertion::BeginLine:
            return at.before < 0 || at.before == '\n';
        case Assertion::EndLine:
            return at.after < 0 || at.after == '\n';
        case Assertion::WordBoundary:
            return is_word_byte(at.before) != is_word_byte(at.after);
        case Assertion::NotWordBoundary:
            return is_word_byte(at.before) == is_word_byte(at.after);
    }
    return false;
}

/// Adds the thread at `pc` and every thread it reaches without reading a character; true when
/// one of them is the match.
bool follow(const Program& p, ThreadSet& threads, std::vector<std::uint32_t>& stack,
            std::uint32_t pc, Position at) {
    stack.clear();
    stack.push_back(pc);
    while (!stack.empty()) {
        pc = stack.back();
        stack.pop_back();
        if (!threads.insert(pc)) continue;
        const Inst& inst = p.insts[pc];
        switch (inst.op) {
            case Op::Match:
                return true;
            case Op::Char:
                break;
            case Op::Split:
                stack.push_back(inst.out1);
                [[fallthrough]];
            case Op::Jump:
                stack.push_back(inst.out);
                break;
            case Op::Assert:
                if (holds(inst.assertion, at)) stack.push_back(inst.out);
                break;
        }
    }
    return false;
}

}  // namespace

std::optional<Program> compile(std::string_view pattern, std::string& reason) {
    try {
        Syntax syntax = parse(pattern);
        if (program_size(syntax, syntax.root) + 1 > MAX_PROGRAM_SIZE) {
            throw Refusal{"pattern too large"};
        }
        Program program;
        program.insts.reserve(program_size(syntax, syntax.root) + 1);
        Compiler compiler(syntax, program);
        compiler.node(syntax.root);
        compiler.emit(Op::Match);
        program.classes = std::move(syntax.classes);
        return program;
    } catch (const Refusal& r) {
        reason = r.reason;
        return std::nullopt;
    }
}

bool found_in(const Program& program, std::string_view text) {
    const std::size_t n = program.insts.size();
    ThreadSet now(n), next(n);
    std::vector<std::uint32_t> stack;
    stack.reserve(2 * n + 1);  // each instruction, visited once, pushes at most two
    auto position = [&](std::size_t i) {
        return Position{i > 0 ? static_cast<unsigned char>(text[i - 1]) : -1,
                        i < text.size() ? static_cast<unsigned char>(text[i]) : -1};
    };
    for (std::size_t i = 0;;) {
        // A match may start anywhere: a fresh thread joins at every position.
        if (follow(program, now, stack, 0, position(i))) return true;
        if (i == text.size()) return false;
        std::size_t length = 0;
        const std::uint32_t unit = decode_unit(text.substr(i), length);
        i += length;
        next.clear();
        for (const std::uint32_t pc : now) {
            const Inst& inst = program.insts[pc];
            if (inst.op != Op::Char || !program.classes[inst.cls].contains(unit)) continue;
            if (follow(program, next, stack, inst.out, position(i))) return true;
        }
        std::swap(now, next);
    }
}

}  // namespace orlix::pattern
