// A one-pass checker; what it accepts, an XML parser accepts too.
#include "XmlWellFormed.h"

#include <set>
#include <vector>

namespace {

// Reads the document once with a cursor, at_, that moves only forward, and keeps the names of
// elements awaiting their end tag in open_. A helper that returns false has already recorded the
// fault, so its callers just pass the false up to Run, which returns fault_.
class Checker {
public:
    explicit Checker(const std::string& document) : d_(document) {}

    std::string Run() {
        // The declaration is accepted at byte 0 alone. Anywhere later, even after a single blank,
        // the "<?" reaches Markup and is refused.
        if (d_.compare(0, 5, "<?xml") == 0) {
            const std::size_t end = d_.find("?>");
            if (end == std::string::npos) return Fault("unclosed XML declaration");
            at_ = end + 2;
        }
        // Text stops at the next '<' and Markup moves past one whole comment or tag, so each turn
        // either advances at_ or ends in a fault.
        while (at_ < d_.size()) {
            if (d_[at_] == '<') {
                if (!Markup()) return fault_;
            } else if (!Text()) {
                return fault_;
            }
        }
        // A document can end without a fault on the way and still be incomplete. Leftover names
        // mean missing end tags; a document of blanks or comments alone gets here with rootSeen_
        // still false.
        if (!open_.empty()) return Fault("<" + open_.back() + "> is never closed");
        if (!rootSeen_) return Fault("no root element");
        return std::string();
    }

private:
    // The offset is wherever at_ stands at the call, so moving the cursor before or after a check
    // changes the byte reported. A mismatched end tag, for instance, is reported just past its
    // '>'.
    std::string Fault(const std::string& what) {
        fault_ = what + " at byte " + std::to_string(at_);
        return fault_;
    }
    bool Fail(const std::string& what) {
        Fault(what);
        return false;
    }

    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool IsNameStart(char c) {
        // Bytes from 0x80 up count as name characters, so UTF-8 names pass without being decoded.
        // The cast matters where char is signed, since such bytes would compare as negative.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
               static_cast<unsigned char>(c) >= 0x80;
    }
    static bool IsNameChar(char c) {
        return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }
    bool More() const { return at_ < d_.size(); }
    // The result says whether anything was skipped. Markup needs it before an attribute and
    // ignores it around '='.
    bool Blanks() {
        const std::size_t start = at_;
        while (More() && IsBlank(d_[at_])) ++at_;
        return at_ > start;
    }
    bool Name(std::string* name) {
        if (!More() || !IsNameStart(d_[at_])) return Fail("expected a name");
        const std::size_t start = at_;
        while (More() && IsNameChar(d_[at_])) ++at_;
        *name = d_.substr(start, at_ - start);
        return true;
    }
    bool Reference() {
        const std::size_t end = d_.find(';', at_);
        // The distance limit keeps a bare '&' from pairing with a semicolon far along in the text.
        // The longest usual form, &#x10FFFF;, has its semicolon 9 bytes after the '&'.
        if (end == std::string::npos || end - at_ > 12) return Fail("'&' starts no reference");
        const std::string name = d_.substr(at_ + 1, end - at_ - 1);
        bool known = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
        if (!known && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            // For &#x3c; the name is "#x3c" and the digits are "3c"; for &#60; they are "60". &#x;
            // leaves no digits and is refused.
            const std::string digits = name.substr(hex ? 2 : 1);
            known = !digits.empty() &&
                    digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") ==
                        std::string::npos;
        }
        if (!known) return Fail("unknown reference &" + name + ";");
        at_ = end + 1;
        return true;
    }
    bool Text() {
        while (More() && d_[at_] != '<') {
            const char c = d_[at_];
            // With no element open, before the root or after it, blanks alone may stand between
            // markup. This comes before the reference check, so &amp; out there is refused as
            // well.
            if (open_.empty() && !IsBlank(c)) return Fail("text outside the root element");
            if (c == '&') {
                if (!Reference()) return false;
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20 && !IsBlank(c)) return Fail("control character");
            ++at_;
        }
        return true;
    }
    bool Markup() {
        if (d_.compare(at_, 4, "<!--") == 0) {
            // The search starts after the opening four bytes; otherwise the dashes of "<!-->"
            // would serve as both start and end.
            const std::size_t end = d_.find("-->", at_ + 4);
            if (end == std::string::npos) return Fail("unclosed comment");
            at_ = end + 3;
            return true;
        }
        if (d_.compare(at_, 2, "<?") == 0 || d_.compare(at_, 2, "<!") == 0)
            return Fail("unsupported markup");
        ++at_;
        std::string name;
        if (More() && d_[at_] == '/') {
            ++at_;
            if (!Name(&name)) return false;
            Blanks();
            if (!More() || d_[at_] != '>') return Fail("expected '>'");
            ++at_;
            // An end tag must match the innermost open element: in <svg><g></svg> the back of
            // open_ is g, so svg is refused. The empty check comes first because back() needs an
            // element.
            if (open_.empty() || open_.back() != name) return Fail("</" + name + "> closes nothing open");
            open_.pop_back();
            return true;
        }
        if (!Name(&name)) return false;
        // Nothing open although a root was seen means that the root has already been closed.
        if (open_.empty() && rootSeen_) return Fail("a second root element");
        rootSeen_ = true;
        std::set<std::string> attributes;
        for (;;) {
            // Blanks are optional before '>' or "/>" but required before an attribute, so the
            // answer is kept until the tag's end has been ruled out. That is what catches
            // a="1"b="2".
            const bool blank = Blanks();
            if (!More()) return Fail("unclosed tag <" + name);
            // A self-closing element has no end tag to wait for, so its name is not pushed to
            // open_.
            if (d_.compare(at_, 2, "/>") == 0) {
                at_ += 2;
                return true;
            }
            if (d_[at_] == '>') {
                ++at_;
                open_.push_back(name);
                return true;
            }
            if (!blank) return Fail("expected a blank before an attribute");
            std::string attribute;
            if (!Name(&attribute)) return false;
            if (!attributes.insert(attribute).second) return Fail("attribute " + attribute + " twice");
            Blanks();
            if (!More() || d_[at_] != '=') return Fail("expected '=' after " + attribute);
            ++at_;
            Blanks();
            if (!More() || (d_[at_] != '"' && d_[at_] != '\'')) return Fail("unquoted value");
            // The opening quote is remembered because the other kind may appear inside the value,
            // as in a='say "x"'.
            const char quote = d_[at_++];
            while (More() && d_[at_] != quote) {
                if (d_[at_] == '<') return Fail("'<' in an attribute value");
                if (d_[at_] == '&') {
                    if (!Reference()) return false;
                    // Reference has already moved at_ past the semicolon; the increment below
                    // would skip a character unchecked.
                    continue;
                }
                ++at_;
            }
            if (!More()) return Fail("unclosed attribute value");
            ++at_;
        }
    }

    // Held by reference, so the document must outlive the checker. In XmlFault the checker is a
    // temporary that is gone when the call returns.
    const std::string& d_;
    std::size_t at_ = 0;
    std::vector<std::string> open_;
    bool rootSeen_ = false;
    std::string fault_;
};

}  // namespace

std::string XmlFault(const std::string& document) { return Checker(document).Run(); }
