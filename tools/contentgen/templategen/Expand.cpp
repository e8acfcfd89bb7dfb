/*
 * Expands text templates in two passes. ExpandIncludes splices files from a common directory into
 * the text, filling their ${key} parameters. ExpandBody scans for {{expression}}, let and for
 * directives. Expressions go through a small recursive-descent parser whose values are either
 * numbers or text. ExpandBody works on its own copy of the variables and expands each loop body
 * recursively, so bindings never reach the caller. Every error is thrown as std::runtime_error,
 * its message led by the caller's who label.
 */
#include "Expand.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tpl {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

constexpr double kPi = 3.14159265358979323846;

// Rounds each argument to thousandths before mixing it in, so rnd(1.0004) and rnd(1) give the same
// value; the same arguments always give the same result.
double hashOf(const std::vector<double>& args) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (double a : args) {
        const auto v = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::llround(a * 1000.0)));
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        h ^= h >> 31;
    }
    // Keeps the top 53 bits and divides by 2^53, so the result lies in [0, 1) and never reaches 1.
    return static_cast<double>(h >> 11) / static_cast<double>(1ull << 53);
}

struct Rgb {
    double r, g, b;
};

// Accepts only #rrggbb or #rgb; a short digit is scaled by 17, so #f80 becomes 255, 136, 0.
Rgb colourOf(const std::string& s, const std::string& who) {
    unsigned r = 0, g = 0, b = 0;
    if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3)
        return {double(r), double(g), double(b)};
    if (s.size() == 4 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%1x%1x%1x", &r, &g, &b) == 3)
        return {r * 17.0, g * 17.0, b * 17.0};
    fail(who + ": not a colour: " + s);
}

// Each channel is clamped to 0..255 and rounded, so 300 gives ff and 127.5 gives 80; the buffer
// holds # plus six digits plus the terminator.
std::string colourText(double r, double g, double b) {
    auto c = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c(r), c(g), c(b));
    return buf;
}

// Grammar: a sum of products of factors, each level left-associative; i_ is the read position in
// s_ and only moves forward.
class Parser {
public:
    Parser(const std::string& text, const Vars& vars, const std::string& who) : s_(text), vars_(vars), who_(who) {}
    // The whole expression must be consumed, so "1 2" fails instead of yielding 1.
    Value value() {
        Value v = sum();
        skip();
        if (i_ != s_.size()) bad();
        return v;
    }

private:
    [[noreturn]] void bad() { fail(who_ + ": cannot read expression {{" + s_ + "}}"); }
    void skip() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    // Skips whitespace first, so operators may be surrounded by spaces.
    bool eat(char c) {
        skip();
        if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
        return false;
    }
    double num(const Value& v) {
        if (v.text) fail(who_ + ": text where a number belongs in {{" + s_ + "}}");
        return v.number;
    }
    // + concatenates when either side is text ('w' + 1.5 gives "w1.5"); - always demands numbers.
    Value sum() {
        Value v = product();
        for (;;) {
            if (eat('+')) {
                Value r = product();
                if (v.text || r.text) v = Value::Text(Format(v) + Format(r));
                else v.number += r.number;
            } else if (eat('-')) {
                v = Value::Number(num(v) - num(product()));
            } else {
                return v;
            }
        }
    }
    // % is a floored modulo that follows the divisor's sign: -1 % 3 is -1 - 3 * floor(-1/3) = 2.
    Value product() {
        Value v = factor();
        for (;;) {
            if (eat('*')) v = Value::Number(num(v) * num(factor()));
            else if (eat('/')) v = Value::Number(num(v) / num(factor()));
            else if (eat('%')) {
                const double m = num(factor());
                v = Value::Number(num(v) - m * std::floor(num(v) / m));
            } else return v;
        }
    }
    // An empty list f() is allowed; otherwise arguments are full sums separated by commas.
    std::vector<Value> arguments() {
        std::vector<Value> args;
        if (!eat('(')) bad();
        if (eat(')')) return args;
        do args.push_back(sum());
        while (eat(','));
        if (!eat(')')) bad();
        return args;
    }
    // sin and cos take degrees, so sin(90) is 1; min and max take any count from one up.
    Value call(const std::string& f, const std::vector<Value>& a) {
        auto need = [&](size_t n) {
            if (a.size() != n) fail(who_ + ": " + f + " wants " + std::to_string(n) + " arguments in {{" + s_ + "}}");
        };
        auto N = [&](size_t k) { return num(a[k]); };
        if (f == "min" || f == "max") {
            if (a.empty()) bad();
            double v = N(0);
            for (size_t k = 1; k < a.size(); ++k) v = f == "min" ? std::min(v, N(k)) : std::max(v, N(k));
            return Value::Number(v);
        }
        // The comma operator runs need first, so a wrong argument count throws before any argument
        // is read.
        if (f == "abs") return need(1), Value::Number(std::fabs(N(0)));
        if (f == "floor") return need(1), Value::Number(std::floor(N(0)));
        if (f == "round") return need(1), Value::Number(std::round(N(0)));
        if (f == "sqrt") return need(1), Value::Number(std::sqrt(N(0)));
        if (f == "pow") return need(2), Value::Number(std::pow(N(0), N(1)));
        if (f == "sin") return need(1), Value::Number(std::sin(N(0) * kPi / 180));
        if (f == "cos") return need(1), Value::Number(std::cos(N(0) * kPi / 180));
        if (f == "clamp") return need(3), Value::Number(std::clamp(N(0), N(1), N(2)));
        if (f == "lerp") return need(3), Value::Number(N(0) + (N(1) - N(0)) * N(2));
        if (f == "rnd") {
            std::vector<double> args;
            for (size_t k = 0; k < a.size(); ++k) args.push_back(N(k));
            return Value::Number(hashOf(args));
        }
        // The first argument indexes the rest, wrapping both ways: pick(-1, 'a', 'b', 'c') has n =
        // 3, k = -1 + 3 = 2 and returns 'c'; the chosen value comes back as it is, text or number.
        if (f == "pick") {
            if (a.size() < 2) bad();
            const long n = static_cast<long>(a.size() - 1);
            long k = static_cast<long>(std::floor(N(0))) % n;
            if (k < 0) k += n;
            return a[static_cast<size_t>(k + 1)];
        }
        if (f == "rgb") return need(3), Value::Text(colourText(N(0), N(1), N(2)));
        // Both colours must be text; t is not limited, but colourText clamps the mixed channels.
        if (f == "mix") {
            need(3);
            if (!a[0].text || !a[1].text) bad();
            const Rgb p = colourOf(a[0].string, who_), q = colourOf(a[1].string, who_);
            const double t = N(2);
            return Value::Text(colourText(p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t));
        }
        fail(who_ + ": unknown function " + f + " in {{" + s_ + "}}");
    }
    Value factor() {
        skip();
        // Unary minus binds to a single factor, so -2*3 is (-2)*3.
        if (eat('-')) return Value::Number(-num(factor()));
        if (eat('(')) {
            Value v = sum();
            if (!eat(')')) bad();
            return v;
        }
        // Quoted text has no escape and ends at the next quote.
        if (eat('\'')) {
            const size_t end = s_.find('\'', i_);
            if (end == std::string::npos) bad();
            Value v = Value::Text(s_.substr(i_, end - i_));
            i_ = end + 1;
            return v;
        }
        const size_t start = i_;
        if (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.')) {
            while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.')) ++i_;
            return Value::Number(std::stod(s_.substr(start, i_ - start)));
        }
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
        const std::string id = s_.substr(start, i_ - start);
        // An empty identifier means a character no rule accepts, such as #.
        if (id.empty()) bad();
        skip();
        // A name followed by ( is a function call; otherwise pi is checked before the variables,
        // so a variable named pi is never seen.
        if (i_ < s_.size() && s_[i_] == '(') return call(id, arguments());
        if (id == "pi") return Value::Number(kPi);
        auto it = vars_.find(id);
        if (it == vars_.end()) fail(who_ + ": unknown name " + id + " in {{" + s_ + "}}");
        return it->second;
    }
    std::string s_;
    // Held by reference, so a Parser must not outlive the Vars it was built with.
    const Vars& vars_;
    std::string who_;
    size_t i_ = 0;
};

// Splits on any run of whitespace, dropping empty words.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream s(line);
    for (std::string w; s >> w;) out.push_back(w);
    return out;
}

// Where the <!--#end--> closing the loop whose body starts at from lies.
size_t closingEnd(const std::string& text, size_t from, const std::string& who) {
    // Each <!--#for before the next <!--#end--> opens one more level; 9 and 11 are the lengths of
    // those two markers. For A<!--#for..-->B<!--#end-->C<!--#end--> the second end is returned.
    int depth = 1;
    for (size_t at = from;;) {
        const size_t open = text.find("<!--#for ", at), end = text.find("<!--#end-->", at);
        if (end == std::string::npos) fail(who + ": a loop has no <!--#end-->");
        if (open != std::string::npos && open < end) {
            ++depth;
            at = open + 9;
            continue;
        }
        if (--depth == 0) return end;
        at = end + 11;
    }
}

}  // namespace

// Values within 1e-9 of an integer print without decimals (3.0000000001 gives 3); others get three
// decimals with trailing zeros cut, 2.5 giving 2.5, and -0.0004 going through -0.000 and -0. to 0.
std::string Format(double v) {
    if (std::fabs(v - std::round(v)) < 1e-9) return std::to_string(static_cast<long long>(std::llround(v)));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string Format(const Value& v) { return v.text ? v.string : Format(v.number); }

// Builds a fresh Parser per call, so no state carries between expressions.
Value Evaluate(const std::string& expression, const Vars& vars, const std::string& who) {
    return Parser(expression, vars, who).value();
}

std::string ExpandIncludes(const std::string& text, const std::string& srcdir, const std::string& who) {
    static const std::string key = "<!--#include ";
    std::string out = text;
    // Each round replaces every include in the current text; includes inside spliced pieces are
    // handled by the next round, so eight levels of nesting are the most that succeed.
    for (int round = 0;; ++round) {
        if (out.find(key) == std::string::npos) return out;
        if (round == 8) fail(who + ": includes nested deeper than 8");
        std::string next;
        size_t pos = 0;
        for (;;) {
            const size_t at = out.find(key, pos);
            if (at == std::string::npos) break;
            const size_t end = out.find("-->", at);
            if (end == std::string::npos) fail(who + ": unclosed include");
            // NAME k=v k='v w' ...
            const std::string inside = out.substr(at + key.size(), end - at - key.size());
            size_t i = 0;
            auto skip = [&] {
                while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
            };
            skip();
            const size_t nameStart = i;
            while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
            const std::string name = inside.substr(nameStart, i - nameStart);
            // The included file is always read from the common folder under srcdir.
            std::string piece = ReadText(srcdir + "/common/" + name);
            for (skip(); i < inside.size(); skip()) {
                const size_t eq = inside.find('=', i);
                if (eq == std::string::npos) fail(who + ": include " + name + ": a parameter without =");
                const std::string k = inside.substr(i, eq - i);
                std::string v;
                i = eq + 1;
                if (i < inside.size() && inside[i] == '\'') {
                    const size_t close = inside.find('\'', i + 1);
                    if (close == std::string::npos) fail(who + ": include " + name + ": unclosed quote");
                    v = inside.substr(i + 1, close - i - 1);
                    i = close + 1;
                } else {
                    const size_t startV = i;
                    while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
                    v = inside.substr(startV, i - startV);
                }
                const std::string token = "${" + k + "}";
                // The search resumes after the inserted value, so a value that contains its own
                // token is not substituted again.
                for (size_t p = piece.find(token); p != std::string::npos; p = piece.find(token, p + v.size()))
                    piece.replace(p, token.size(), v);
            }
            // Any ${ left over, for instance from a parameter that was not passed, stops the
            // expansion.
            const size_t left = piece.find("${");
            if (left != std::string::npos)
                fail(who + ": include " + name + " leaves " + piece.substr(left, piece.find('}', left) - left + 1) +
                     " unset");
            next.append(out, pos, at - pos);
            next += piece;
            // Skips the three characters of --> that close the include.
            pos = end + 3;
        }
        next.append(out, pos, std::string::npos);
        out = std::move(next);
    }
}

// Handles whichever of the three markers comes first; npos is the largest size_t, so a missing
// marker never wins the min.
std::string ExpandBody(const std::string& text, const Vars& given, const std::string& who) {
    Vars vars = given;
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t expr = text.find("{{", pos), loop = text.find("<!--#for ", pos), let = text.find("<!--#let ", pos);
        const size_t next = std::min({expr, loop, let});
        if (next == std::string::npos) break;
        out.append(text, pos, next - pos);
        if (next == expr) {
            const size_t close = text.find("}}", expr);
            if (close == std::string::npos) fail(who + ": unclosed {{");
            out += Format(Evaluate(text.substr(expr + 2, close - expr - 2), vars, who));
            pos = close + 2;
        } else if (next == let) {
            const size_t close = text.find("-->", let);
            if (close == std::string::npos) fail(who + ": unclosed let");
            const std::string inside = text.substr(let + 9, close - let - 9);
            const size_t space = inside.find_first_of(" \t");
            if (space == std::string::npos) fail(who + ": let wants a name and a value");
            // The binding holds for the rest of this text and for any loop bodies expanded after
            // it, but not for the caller.
            vars[inside.substr(0, space)] = Evaluate(inside.substr(space + 1), vars, who);
            pos = close + 3;
        } else {
            const size_t close = text.find("-->", loop);
            if (close == std::string::npos) fail(who + ": unclosed for");
            const std::vector<std::string> w = words(text.substr(loop + 9, close - loop - 9));
            if (w.size() != 3 && w.size() != 4) fail(who + ": for wants VAR FROM TO [STEP]");
            const double from = Evaluate(w[1], vars, who).number, to = Evaluate(w[2], vars, who).number;
            const double step = w.size() == 4 ? Evaluate(w[3], vars, who).number : 1;
            // !(step > 0) also rejects NaN steps, and the ratio test caps the number of passes
            // near 10000.
            if (!(step > 0) || (to - from) / step > 10000) fail(who + ": a loop that does not end soon");
            const size_t end = closingEnd(text, close + 3, who);
            const std::string body = text.substr(close + 3, end - close - 3);
            // The 1e-9 slack keeps the last value despite rounding: from 0 to 1 step 0.25 yields
            // 0, 0.25, 0.5, 0.75 and 1.
            for (double v = from; v <= to + 1e-9; v += step) {
                // Each pass gets its own copy, so a let inside the body does not leak into the
                // next pass or out of the loop.
                Vars inner = vars;
                inner[w[0]] = Value::Number(v);
                out += ExpandBody(body, inner, who);
            }
            // Continues after the matching <!--#end-->, whose length is 11.
            pos = end + 11;
        }
    }
    out.append(text, pos, std::string::npos);
    return out;
}

std::string ReadText(const std::string& path) {
    // Binary mode keeps the bytes unchanged, carriage returns included.
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tpl
