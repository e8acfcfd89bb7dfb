#pragma once
// The small language of the drawing sources (content/templates/README.md):
// shared pieces included with parameters, loops, named values and
// expressions, all resolved to plain SVG before the renderer sees it.
//
//   <!--#include NAME k=v k2='a b'-->   the text of common/NAME, ${k} replaced by v
//   <!--#for VAR FROM TO [STEP]-->...<!--#end-->   the body once per value (inclusive)
//   <!--#let NAME EXPR-->               NAME holds EXPR's value from here to the end of the body
//   {{EXPR}}                            EXPR's value
//
// Expressions: numbers, 'text', names, + - * / % and parentheses (+ joins
// text), and the functions min max abs floor round sqrt pow sin cos (degrees)
// clamp(v,lo,hi) lerp(a,b,t) rnd(seed...) (a fixed number in [0, 1) for its
// arguments) pick(i, a, b, ...) (argument i, counting round) rgb(r,g,b) and
// mix('#rrggbb', '#rrggbb', t) (colours as text).
#include <map>
#include <string>

namespace tpl {

struct Value {
    bool text = false;
    double number = 0;
    std::string string;
    static Value Number(double v) { return Value{false, v, {}}; }
    static Value Text(std::string s) { return Value{true, 0, std::move(s)}; }
};
using Vars = std::map<std::string, Value>;

// A number as the sources want it: whole numbers plain, others to three places.
std::string Format(double v);
std::string Format(const Value& v);

// Includes resolved from srcdir/common; who names the drawing in errors.
// A whole file as text; throws std::runtime_error naming it when it cannot be read.
std::string ReadText(const std::string& path);

std::string ExpandIncludes(const std::string& text, const std::string& srcdir, const std::string& who);
// Loops, named values and expressions resolved with vars.
std::string ExpandBody(const std::string& text, const Vars& vars, const std::string& who);
// One expression's value.
Value Evaluate(const std::string& expression, const Vars& vars, const std::string& who);

}  // namespace tpl
