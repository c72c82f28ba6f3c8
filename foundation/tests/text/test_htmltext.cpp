// The plain text of HTML as the analyser, the result pages and strip_tags take it.
#include "foundation/regex/RegExtClass.h"
#include "foundation/text/HtmlText.h"

#include <gtest/gtest.h>

TEST(HtmlText, TagsScriptsEntitiesAndTheBody)
{
    TRegExtClass regex;
    struct Case {
        const char *source;
        bool fromBody;
        const char *text;
    };
    // The double blanks in the expected texts are meant: "x</i> &lt;" holds one blank but "x  <"
    // has two, so a removed tag leaves a blank and runs are not collapsed. With fromBody set, a
    // text without a body gives nothing.
    const Case cases[] = {
        {"<p>a</p>\r\n<p>b</p>", false, "a  b"},
        {"<head><title>t</title><script>var x;</script></head><body><i>x</i> &lt;&amp;&gt; y</body>", true,
         "x  <&> y"},
        {"<style>p{}</style><b>&quot;q&quot;&nbsp;&apos;</b>", false, "\"q\" '"},
        {"no body here", true, ""},
        {"  \t plain \t ", false, "plain"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qx::HtmlOnlyText(regex, QString::fromUtf8(c.source), c.fromBody), QString::fromUtf8(c.text))
            << c.source;
    EXPECT_EQ(strip_tagsZ("<body><b>x</b> &gt; y</body>", true), "x  > y");
    // Blanks inside the tags are accepted, and the match keeps both tags but not the "a" before
    // them.
    EXPECT_EQ(qx::HtmlBodyMatch("a< body x>in</body >b"), "< body x>in</body >");
    EXPECT_EQ(qx::TrimControls("\x01\t x \n"), "x");
}
