/*
 * Walks XML text the way JUCE's reader would, without building elements, and returns whether it
 * may be read and which byte ranges to cut first. After the prolog and the root's start tag,
 * Walk::run handles one child, text run or closing tag per pass. The open elements sit in a vector
 * instead of on the call stack, so deep nesting costs no recursion here. The methods share one
 * read position, input, and two flags that end the walk: outOfData when the text runs out, unsafe
 * when it must be refused.
 */
#include "core/base/XmlReadPlan.h"

#include <cstring>

namespace tq
{
namespace
{
using Chars = juce::String::CharPointerType;
using Ascii = juce::CharPointer_ASCII;

// The characters JUCE's reader takes into element and attribute names.
bool isNameChar(juce::juce_wchar c)
{
    // Code points below 160 are looked up as single bits: c >> 5 picks the word and c & 31 the bit
    // in it.
    static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };
    if ((juce::uint32)c < 5 * 32)
        return (legalChars[(juce::uint32)c >> 5] & (juce::uint32)(1u << ((juce::uint32)c & 31))) != 0;
    return juce::CharacterFunctions::isLetterOrDigit(c) || c == '_' || c == '-' || c == ':' || c == '.';
}

// Returns p itself when no name character stands there, which readStartTag takes as a missing
// name.
Chars endOfName(Chars p)
{
    while (isNameChar(*p))
        ++p;
    return p;
}

// Each member mirrors the function of JUCE 7's XmlDocument of the same role,
// in the same order of tests and moves, so that both stop at the same places.
class Walk
{
public:
    // Keeps pointers into the text, which must outlive the walk and stay unchanged; the limits are
    // copied.
    Walk(const juce::String& text, const XmlReadLimits& readLimits)
        : base(text.toRawUTF8())
        , input(text.getCharPointer())
        , limits(readLimits)
    {
    }

    XmlReadPlan run()
    {
        if (!input.isEmpty() && readProlog())
        {
            if (readStartTag(false) == Tag::opened)
                enter(0, false);
            // Ends even on truncated text: once outOfData is set, each further pass just pops one
            // element until the vector is empty.
            while (!open.empty() && !unsafe)
                readNextChild();
        }
        plan.safe = !unsafe;
        return std::move(plan);
    }

private:
    enum class Tag
    {
        failed, // JUCE returns no element
        closed, // an element without children
        opened  // JUCE goes on to read its children
    };

    struct OpenElement
    {
        // Byte offset where a cut of this element would begin, including the white space or
        // comments before its tag.
        size_t start;
        // Set when this element itself is beyond its parent's limit, not when it merely lies
        // inside a cut one.
        bool cut;
        int children;
    };

    const char* const base;
    Chars input;
    const XmlReadLimits limits;
    // Neither flag is ever reset. Running out of data alone does not make the plan unsafe.
    bool outOfData = false, unsafe = false;
    int hidden = 0;                // '<' read as something other than an element
    int attributes = 0;            // in the whole document
    int openCuts = 0;              // open elements that are cut as a whole
    std::vector<OpenElement> open; // elements whose children are being read, outermost first
    XmlReadPlan plan;

    size_t offset(Chars p) const { return (size_t)(p.getAddress() - base); }

    // The argument extra counts an element that is about to open but is not in the vector yet.
    // With maxDepth 32, a tag inside 31 open elements passes and one inside 32 is refused, sooner
    // if any '<' were hidden.
    void checkDepth(int extra)
    {
        if ((int)open.size() + extra + hidden > limits.maxDepth)
            unsafe = true;
    }

    // Adds one for each '<' not followed by '/', so "<a></a><b>" adds 2. The total never goes down
    // again, which makes hidden markup weigh on the rest of the document. Scanning bytes is
    // enough, as no byte of a longer UTF-8 sequence equals '<'.
    void countHidden(Chars from, Chars to)
    {
        for (const char* p = from.getAddress(); p < to.getAddress(); ++p)
            if (p[0] == '<' && p[1] != '/')
                ++hidden;
        checkDepth(0);
    }

    // Records the range from the given place to the current position, so call it right after the
    // piece has been read.
    void cut(Chars from, int& counter)
    {
        if (openCuts > 0 || outOfData)
            return; // inside a larger cut, or where the reading ends anyway
        plan.cuts.emplace_back(offset(from), offset(input));
        ++counter;
    }

    // Steps back at the terminator, so that input never moves beyond the end of the text.
    juce::juce_wchar readNextChar()
    {
        const auto c = input.getAndAdvance();
        if (c == 0)
        {
            outOfData = true;
            --input;
        }
        return c;
    }

    void skipNextWhiteSpace(bool* sawInstruction = nullptr)
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();
            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }
            if (*input != '<')
                return;

            const bool comment = input[1] == '!' && input[2] == '-' && input[3] == '-';
            if (!comment && input[1] != '?')
                return;
            input += comment ? 4 : 2;
            // indexOf counts characters and += moves by characters, so the two agree on multi-byte
            // text; only offset() deals in bytes.
            const auto close = input.indexOf(Ascii(comment ? "-->" : "?>"));
            if (close < 0)
            {
                outOfData = true;
                return;
            }
            countHidden(input, input + close);
            input += close + (comment ? 3 : 2);
            if (!comment && sawInstruction != nullptr)
                *sawInstruction = true;
        }
    }

    // parseHeader and parseDTD; false when JUCE stops there.
    bool readProlog()
    {
        skipNextWhiteSpace();
        if (juce::CharacterFunctions::compareUpTo(input, Ascii("<?xml"), 5) == 0)
            return false; // an unterminated declaration: JUCE reads nothing
        if (juce::CharacterFunctions::compareUpTo(input, Ascii("<!DOCTYPE"), 9) == 0)
        {
            unsafe = true; // its entities are expanded without limit; callers drop it
            return false;
        }
        return true;
    }

    // readEntity; true when JUCE would read the result as elements.
    bool readEntity()
    {
        ++input;
        for (const auto* known : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const int length = (int)std::strlen(known);
            if (input.compareIgnoreCaseUpTo(Ascii(known), length) == 0)
            {
                input += length;
                return false;
            }
        }

        if (*input == '#')
        {
            ++input;
            if (*input == 'x' || *input == 'X')
            {
                ++input;
                // Takes up to 8 hex digits. The character that ends the loop is then stepped over,
                // whether it is the ';', a ninth digit or something else.
                for (int numChars = 0; input[0] != ';';)
                {
                    if (juce::CharacterFunctions::getHexDigitValue(input[0]) < 0 || ++numChars > 8)
                        break;
                    ++input;
                }
                if (input.isEmpty())
                    unsafe = true; // JUCE steps over the terminator and reads past the text
                else
                    ++input;
            }
            else if (input[0] >= '0' && input[0] <= '9')
            {
                // Does not test for digits: it runs to the ';' or through 12 characters, then
                // steps over the one it stopped at.
                for (int numChars = 0;;)
                {
                    const auto c = input[0];
                    if (c == 0)
                        return false;
                    if (c == ';' || ++numChars > 12)
                        break;
                    ++input;
                }
                ++input;
            }
            return false;
        }

        const auto nameStart = input;
        const auto semicolon = input.indexOf((juce::juce_wchar)';');
        if (semicolon < 0)
        {
            // JUCE searches the rest of the text again for every later '&'
            // (time quadratic in the length); what it reads is no document
            // of ours anyway.
            outOfData = true;
            unsafe = true;
            return false;
        }
        // The name runs to the next ';' however far away that is, so it can swallow markup. In
        // "&<b>;" the distance is 3 and the name starts with '<', which makes readEntity return
        // true; "&<;" has distance 1 and returns false.
        input += semicolon + 1;
        countHidden(nameStart, input);
        // Unknown entities read as their names, and a name that starts with '<'
        // is read as elements.
        return *nameStart == '<' && semicolon > 1;
    }

    void readQuotedString()
    {
        const auto quote = readNextChar();
        // Each pass handles either one entity or a run of plain characters up to the closing
        // quote, the next '&' or the end. The result of readEntity is ignored because elements are
        // not read inside a value.
        while (!outOfData)
        {
            const auto c = readNextChar();
            if (c == quote)
                break;
            --input;
            if (c == '&')
            {
                readEntity();
                continue;
            }

            const auto start = input;
            for (;;)
            {
                const auto character = *input;
                if (character == quote || character == '&' || character == 0)
                {
                    countHidden(start, input);
                    if (character == quote)
                    {
                        ++input;
                        return;
                    }
                    if (character == 0)
                        outOfData = true;
                    break;
                }
                ++input;
            }
        }
    }

    // readNextElement up to its children.
    Tag readStartTag(bool cutWhole)
    {
        skipNextWhiteSpace();
        if (outOfData || *input != '<')
            return Tag::failed;

        ++input;
        auto nameEnd = endOfName(input);
        // White space or a comment between '<' and the name is accepted, but a name must follow.
        if (nameEnd == input)
        {
            skipNextWhiteSpace();
            nameEnd = endOfName(input);
            if (nameEnd == input)
                return Tag::failed;
        }
        // Checked before the caller adds the element to the vector, hence the extra level.
        checkDepth(1);
        if (unsafe)
            return Tag::failed;
        input = nameEnd;

        for (int own = 0;;)
        {
            // Taken before the white space, so that a cut removes the separator too: dropping y
            // from <a x="1" y="2"> cuts bytes 8 to 14 and leaves <a x="1">.
            const auto attributeStart = input;
            skipNextWhiteSpace();
            const auto c = *input;
            if (c == '/' && input[1] == '>')
            {
                input += 2;
                return Tag::closed;
            }
            if (c == '>')
            {
                ++input;
                return Tag::opened;
            }
            // Malformed markup ends the tag as if it had no children, and the parent goes on from
            // the current position.
            if (!isNameChar(c))
                return Tag::closed;

            input = endOfName(input);
            skipNextWhiteSpace();
            if (readNextChar() != '=')
                return Tag::closed;
            skipNextWhiteSpace();
            if (*input != '"' && *input != '\'')
                return Tag::closed;

            readQuotedString();
            // An attribute beyond the element's own limit is not added to the document's total:
            // with a limit of 256, an element with 300 attributes adds 256 and has 44 cut. Inside
            // a cut element nothing is counted, since its attributes go with it.
            if (!cutWhole && (++own > limits.maxElementAttributes || ++attributes > limits.maxAttributes))
                cut(attributeStart, plan.cutAttributes);
        }
    }

    // Raises openCuts for a cut element; leave lowers it again, so elements must be added and
    // removed through this pair.
    void enter(size_t start, bool cutWhole)
    {
        open.push_back({ start, cutWhole, 0 });
        openCuts += cutWhole ? 1 : 0;
    }

    void leave()
    {
        const auto element = open.back();
        open.pop_back();
        if (element.cut)
        {
            --openCuts;
            // Only the outermost cut element records a range, and nothing inside it records its
            // own. The ranges therefore stay in ascending order without overlap, which lets
            // prepareStoredXml copy the text between them in one pass.
            if (openCuts == 0 && !outOfData)
            {
                plan.cuts.emplace_back(element.start, offset(input));
                ++plan.cutElements;
            }
        }
    }

    // One pass of readChildElements' loop for the innermost open element.
    void readNextChild()
    {
        // Kept for two uses: a cut starts here, and text is read again from here with its leading
        // white space.
        const auto before = input;
        bool sawInstruction = false;
        skipNextWhiteSpace(&sawInstruction);
        if (outOfData)
            return leave();

        if (*input == '<')
        {
            const auto c1 = input[1];
            if (c1 == '/')
            {
                // Any closing tag ends the innermost element; its name is not compared. Without a
                // '>' the position stays put, and the remaining elements are closed one per pass
                // at the same "</".
                const auto closeTag = input.indexOf((juce::juce_wchar)'>');
                if (closeTag >= 0)
                    input += closeTag + 1;
                return leave();
            }
            if (c1 == '!' && juce::CharacterFunctions::compareUpTo(input + 2, Ascii("[CDATA["), 7) == 0)
                return readCdata();

            // With a limit of 4096 the 4097th child element is the first to be cut. Text and CDATA
            // sections do not count.
            const bool cutWhole = ++open.back().children > limits.maxChildElements;
            switch (readStartTag(cutWhole || openCuts > 0))
            {
                case Tag::failed:
                    // A tag that cannot be read ends the parent as well, without looking for its
                    // closing tag.
                    return leave();
                case Tag::opened:
                    return enter(offset(before), cutWhole);
                case Tag::closed:
                    if (cutWhole)
                        cut(before, plan.cutElements);
                    return;
            }
        }

        // JUCE steps back over what it skipped to read it as text, but its text
        // reading stops at an instruction: it would read nothing, for ever.
        if (sawInstruction)
        {
            unsafe = true;
            return;
        }
        input = before;
        readText();
    }

    void readCdata()
    {
        // Steps over the nine characters of "<![CDATA[".
        input += 9;
        const auto start = input;
        for (;;)
        {
            const auto c0 = *input;
            if (c0 == 0)
            {
                outOfData = true;
                break;
            }
            if (c0 == ']' && input[1] == ']' && input[2] == '>')
                break;
            ++input;
        }
        countHidden(start, input);
        if (!outOfData)
            input += 3;
    }

    void readText()
    {
        // Goes on through comments and entities as one run of text and returns at the first other
        // '<', which readNextChild then examines.
        for (;;)
        {
            const auto c = *input;
            if (c == '<')
            {
                if (!(input[1] == '!' && input[2] == '-' && input[3] == '-'))
                    return;
                input += 4;
                const auto close = input.indexOf(Ascii("-->"));
                if (close < 0)
                {
                    outOfData = true;
                    return leave();
                }
                countHidden(input, input + close);
                input += close + 3;
                continue;
            }
            if (c == 0)
            {
                outOfData = true;
                return leave();
            }
            if (c == '&')
            {
                if (readEntity())
                    unsafe = true; // JUCE would read the entity's name as elements
                if (unsafe)
                    return;
                continue;
            }
            for (;; ++input)
            {
                const auto next = *input;
                // The '\r' is passed over here and the '\n' on the next turn; only the position
                // matters, as no text is collected.
                if (next == '\r' && input[1] == '\n')
                    continue;
                if (next == '<' || next == '&')
                    break;
                if (next == 0)
                {
                    outOfData = true;
                    return leave();
                }
            }
        }
    }
};
} // namespace

// The cuts are byte offsets into the UTF-8 of this very string, so apply them to the same text
// that was passed in.
XmlReadPlan planXmlRead(const juce::String& text, const XmlReadLimits& limits)
{
    return Walk(text, limits).run();
}

} // namespace tq
