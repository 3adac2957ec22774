/*
 * Compiles an arithmetic formula into a postfix program of Op records and evaluates that program
 * on a value stack. Compile normalises the text, checks bracket balance and nesting, and lets
 * Parser descend through Expression, Term and Factor, each appending its operands before its
 * operator. It then measures the deepest stack the program reaches and records which variables
 * occur. Run replays the program, using Power and Function for the harder operators, and stops at
 * the first arithmetic error. EvaluateExpression chains the two and turns an error code into a
 * TRxParserError.
 */
#include "stats/families/math_parser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tessara {

namespace {

// The messages in the order of their identifiers.
constexpr const char* kMessages[] = {
    "Ошибка в операции с плавающей точкой",
    "Выражение под логарифмом меньне нуля",
    "Выражение под корнем меньне нуля",
    "Деление на нуль",
    "Не хватает скобочки",
    "Синтаксическая ошибка",
};
// Codes start at 1 so that 0 can mean no error in Run and Function, and Fail maps code k to
// kMessages[k - 1], so this order must match the messages.
enum : int { kFloatError = 1, kLogError, kSqrtError, kDivError, kBracketError, kSyntaxError };

[[noreturn]] void Fail(int error) { throw TRxParserError(kMessages[error - 1]); }

// Kinds up to opVar push a value, opAdd through opPow pop two and push one, and opFunc replaces
// the top; Compile's depth count relies on this order.
enum OpKind : uint8_t { opConst, opVar, opAdd, opSub, opMul, opDiv, opPow, opFunc };

// These are the characters that may follow a number, constant or variable; '\0' covers both the
// end of the text and Compile's padding. A letter after digits therefore makes Number reject them.
bool IsTerminator(char c) { return c == '\0' || std::strchr(")*+-/^", c) != nullptr; }

// Recursive descent over the prepared text, writing a postfix program.
class Parser {
  public:
    Parser(const std::string& text, int variables, std::vector<TCompiledExpression::Op>& program)
        : s_(text), variables_(variables), program_(program) {}

    void Run() { Expression(); }

  private:
    char C() const { return s_[pos_]; }
    // A byte is a mark when it lies in FirstVariableMark .. FirstVariableMark + variables_ - 1;
    // with variables_ at 0 no byte qualifies.
    bool IsMark(char c) const {
        const int k = static_cast<unsigned char>(c) - TCompiledExpression::FirstVariableMark;
        return k >= 0 && k < variables_;
    }
    void Emit(uint8_t kind, uint8_t arg = 0, long double value = 0) {
        program_.push_back({kind, arg, value});
    }

    // Sums terms left to right, emitting each operator after its right operand, so "2+3*4" becomes
    // 2 3 4 * +. It stops before the end, a ')', a ',' or a comparison sign, and the caller checks
    // which of them it met.
    void Expression() {
        Term();
        while (C() == '+' || C() == '-') {
            const char op = s_[pos_++];
            Term();
            Emit(op == '+' ? opAdd : opSub);
        }
        if (!(C() == '\0' || C() == ')' || C() == ',' || C() == '<' || C() == '=' || C() == '>'))
            Fail(kSyntaxError);
    }

    // *, / and ^ share one level and group to the left: "2^3^2" yields (2^3)^2 = 64 and "2*3^2"
    // yields (2*3)^2 = 36.
    void Term() {
        Factor();
        while (C() == '*' || C() == '/' || C() == '^') {
            const char op = s_[pos_++];
            Factor();
            Emit(op == '*' ? opMul : op == '/' ? opDiv : opPow);
        }
    }

    // Moves pos_ only on success, so Factor can go on to constants and functions after a false
    // result. It takes an optional sign, then a variable mark or digits with one '.' or ',' point
    // ("1,5" is 1.5) and an optional exponent such as "E-3".
    bool Number() {
        size_t p = pos_;
        // Takes at most eight hex digits, already uppercased by Compile, read as a 32-bit two's
        // complement value: "$FF" gives 255 and "$FFFFFFFF" gives -1. A ninth digit fails the
        // terminator test, so the number is rejected.
        if (s_[p] == '$') {
            ++p;
            size_t digits = 0;
            uint64_t x = 0;
            while (std::isxdigit(static_cast<unsigned char>(s_[p])) && digits < 8) {
                const char h = s_[p++];
                x = x * 16 + static_cast<uint64_t>(h <= '9' ? h - '0' : h - 'A' + 10);
                ++digits;
            }
            if (digits == 0 || !IsTerminator(s_[p])) return false;
            Emit(opConst, 0,
                 static_cast<long double>(static_cast<int32_t>(static_cast<uint32_t>(x))));
            pos_ = p;
            return true;
        }
        std::string t;
        if (s_[p] == '+' || s_[p] == '-') t += s_[p++];
        if (IsMark(s_[p])) {
            // A variable stands where its digits would: a whole number.
            const auto k = static_cast<uint8_t>(static_cast<unsigned char>(s_[p]) -
                                                TCompiledExpression::FirstVariableMark);
            if (!IsTerminator(s_[p + 1])) return false;
            // The sign becomes a factor of 1 or -1 in Value, which Run multiplies by the
            // variable's value.
            Emit(opVar, k, t == "-" ? -1 : 1);
            pos_ = p + 1;
            return true;
        }
        size_t digits = 0;
        while (std::isdigit(static_cast<unsigned char>(s_[p]))) t += s_[p++], ++digits;
        if (s_[p] == '.' || s_[p] == ',') {
            t += '.';
            ++p;
            while (std::isdigit(static_cast<unsigned char>(s_[p]))) t += s_[p++], ++digits;
        }
        if (digits == 0) return false;
        // An 'E' with no digits after it is left unread. The terminator test then fails and Factor
        // ends in a syntax error, so "2E" is not 2 times the constant E.
        if (s_[p] == 'E') {
            size_t q = p + 1;
            std::string e = "E";
            if (s_[q] == '+' || s_[q] == '-') e += s_[q++];
            size_t ed = 0;
            while (std::isdigit(static_cast<unsigned char>(s_[q]))) e += s_[q++], ++ed;
            if (ed > 0) {
                t += e;
                p = q;
            }
        }
        if (!IsTerminator(s_[p])) return false;
        long double v;
        try {
            v = std::stold(t);
        } catch (const std::exception&) {
            Fail(kFloatError);
        }
        Emit(opConst, 0, v);
        pos_ = p;
        return true;
    }

    bool Word(const char* w) const { return s_.compare(pos_, std::strlen(w), w) == 0; }

    void Factor() {
        if (C() == '(') {
            ++pos_;
            Expression();
            if (C() != ')') Fail(kBracketError);
            ++pos_;
            return;
        }
        if (Number()) return;
        // PI and E need a terminator after them, so a name such as EXP falls through to the
        // function table.
        if (Word("PI") && IsTerminator(s_[pos_ + 2])) {
            pos_ += 2;
            Emit(opConst, 0, std::numbers::pi_v<long double>);
            return;
        }
        if (Word("E") && IsTerminator(s_[pos_ + 1])) {
            pos_ += 1;
            Emit(opConst, 0, std::numbers::e_v<long double>);
            return;
        }
        // A name's index here is its case number in Function, and 18 is the table's size. SQRT is
        // tried before SQR, and the '(' test keeps SQR from matching inside "SQRT(".
        static constexpr const char* kFunctions[] = {
            "ARCTAN", "COS", "SIN",  "TAN",   "ABS",   "EXP",    "LN",     "LOG",  "SQRT",
            "SQR",    "INT", "FRAC", "TRUNC", "ROUND", "ARCSIN", "ARCCOS", "SIGN", "NOT"};
        for (uint8_t f = 0; f < 18; ++f) {
            const size_t n = std::strlen(kFunctions[f]);
            if (Word(kFunctions[f]) && s_[pos_ + n] == '(') {
                pos_ += n + 1;
                Expression();
                if (C() != ')') Fail(kBracketError);
                ++pos_;
                Emit(opFunc, f);
                return;
            }
        }
        Fail(kSyntaxError);
    }

    const std::string& s_;
    const int variables_;
    std::vector<TCompiledExpression::Op>& program_;
    size_t pos_ = 0;
};

// A whole exponent of magnitude below a million is applied by repeated multiplication, which also
// handles negative bases: (-2)^3 = -8. Any other exponent uses exp(y ln x) and needs a
// non-negative base, so (-2)^0.5 is a floating-point error. 0 to a negative whole power comes out
// infinite, and Run then reports a floating-point error.
long double Power(long double base, long double exponent, int& error) {
    if (exponent == 0) return 1;
    if (base == 0 && exponent > 0) return 0;
    if (exponent == std::trunc(exponent) && std::fabs(exponent) < 1e6) {
        long double r = 1;
        for (int64_t i = 0; i < static_cast<int64_t>(std::fabs(exponent)); ++i) r *= base;
        return exponent < 0 ? 1 / r : r;
    }
    if (base < 0) {
        error = kFloatError;
        return 0;
    }
    return std::exp(exponent * std::log(base));
}

// Detected errors set the caller's code and return 0. NaN or infinite results, such as ARCSIN(2)
// through a square root of a negative number, are left for Run's finiteness check.
long double Function(int f, long double x, int& error) {
    constexpr long double kPi = std::numbers::pi_v<long double>;
    switch (f) {
        case 0:
            return std::atan(x);
        case 1:
            return std::cos(x);
        case 2:
            return std::sin(x);
        case 3:
            if (std::cos(x) == 0) error = kDivError;
            return error ? 0 : std::sin(x) / std::cos(x);
        case 4:
            return std::fabs(x);
        case 5:
            return std::exp(x);
        case 6:
        case 7:
            if (x <= 0) {
                error = kLogError;
                return 0;
            }
            return f == 6 ? std::log(x) : std::log(x) / std::log(10.0L);
        case 8:
            if (x < 0) {
                error = kSqrtError;
                return 0;
            }
            return std::sqrt(x);
        case 9:
            return x * x;
        case 10:
        case 13:
            return std::nearbyint(x);
        case 11:
            return x - std::trunc(x);
        case 12:
            return std::trunc(x);
        case 14:
            // ARCSIN(-1) reaches atan(-inf) = -pi/2 through a division by zero, and ARCCOS(-1)
            // then gives pi/2 + pi/2 = pi.
            return x == 1 ? kPi / 2 : std::atan(x / std::sqrt(1 - x * x));
        case 15:
            return x == 1 ? 0 : kPi / 2 - std::atan(x / std::sqrt(1 - x * x));
        case 16:
            return x > 0 ? 1 : x < 0 ? -1 : 0;
        default:
            // Complements the truncated value as a 64-bit integer, so NOT(5) = -6 and NOT(-1.5) =
            // 0. Magnitudes from 9.2e18 up, and NaN, fail this test.
            if (!(std::fabs(x) < 9.2e18L)) {
                error = kFloatError;
                return 0;
            }
            return static_cast<long double>(~static_cast<int64_t>(std::trunc(x)));
    }
}

bool Finite(long double v) { return std::isfinite(static_cast<double>(v)); }

}  // namespace

TCompiledExpression TCompiledExpression::Compile(std::string_view text, int variables) {
    std::string s;
    int depth = 0, deepest = 0;
    for (char c : text) {
        // Bytes up to 32 are dropped and a-z uppercased; variable marks, at 0x80 and above, pass
        // through unchanged.
        if (static_cast<unsigned char>(c) <= 32) continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c == '(') deepest = std::max(deepest, ++depth);
        if (c == ')') --depth;
        s += c;
    }
    if (depth != 0) Fail(kBracketError);
    // The parser descends once per bracket: a formula from the configuration
    // nested past any sensible depth must not exhaust the stack.
    if (deepest > MaxNesting) Fail(kSyntaxError);
    // The sign then applies to the whole first term: "-2^2" becomes "0-2^2" = -4, where Number
    // alone would read -2 and give 4.
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.insert(0, "0");
    // The end mark, and room for the parser's look-ahead past it.
    s.append(9, '\0');
    TCompiledExpression e;
    Parser(s, std::min(variables, MaxVariables), e.program_).Run();
    // Replays the stack height: "2+3*4" climbs 1, 2, 3, then drops to 2 and 1, so depth_ is 3, and
    // adding size_t(-1) wraps to a decrement. Arg stays below 32 because the parser was given at
    // most MaxVariables, so the used_ shift is in range.
    size_t d = 0;
    for (const Op& op : e.program_) {
        if (op.Kind == opVar) e.used_ |= 1u << op.Arg;
        d += op.Kind <= opVar ? 1 : op.Kind == opFunc ? 0 : static_cast<size_t>(-1);
        e.depth_ = std::max(e.depth_, d);
    }
    return e;
}

// variables needs an entry for each bit set in UsedVariables and may be null when there are none.
// A stack of depth_ + 1 slots holds the highest point Compile measured.
bool TCompiledExpression::Run(const long double* variables, long double& value, int* error) const {
    // A stack of its own, so that several threads may evaluate at once.
    long double small[64];
    std::vector<long double> large;
    if (depth_ >= std::size(small)) large.resize(depth_ + 1);
    long double* sp = large.empty() ? small : large.data();  // one past the top
    int err = 0;
    for (const Op& op : program_) {
        switch (op.Kind) {
            case opConst:
                *sp++ = op.Value;
                break;
            case opVar:
                *sp++ = op.Value * variables[op.Arg];
                break;
            case opAdd:
                --sp;
                sp[-1] += sp[0];
                break;
            case opSub:
                --sp;
                sp[-1] -= sp[0];
                break;
            case opMul:
            case opDiv:
            case opPow: {
                --sp;
                const long double r = sp[0];
                long double& v = sp[-1];
                if (op.Kind == opMul) {
                    v *= r;
                } else if (op.Kind == opDiv) {
                    if (r == 0)
                        err = kDivError;
                    else
                        v /= r;
                } else {
                    v = Power(v, r, err);
                }
                // Division by zero is caught before the quotient is formed; any other infinite or
                // NaN result of these operators becomes a floating-point error.
                if (!err && !Finite(v)) err = kFloatError;
                break;
            }
            default:
                sp[-1] = Function(op.Arg, sp[-1], err);
                if (!err && !Finite(sp[-1])) err = kFloatError;
        }
        // The first error ends the run and value keeps whatever it held.
        if (err) {
            if (error) *error = err;
            return false;
        }
    }
    value = sp[-1];
    return true;
}

// With no variables declared, a byte at 0x80 or above is plain text that fails the grammar, and
// Run never reads the null array. Syntax errors from Compile and arithmetic errors from Run both
// reach the caller as TRxParserError.
long double EvaluateExpression(std::string_view text) {
    const TCompiledExpression e = TCompiledExpression::Compile(text);
    long double v = 0;
    int error = 0;
    if (!e.Run(nullptr, v, &error)) Fail(error);
    return v;
}

}  // namespace tessara
