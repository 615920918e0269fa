#!/usr/bin/env python3
"""Recovers a C source file of SDL_gfx 2.0.25 from Debian's libsdl-gfx1.2-doc, whose HTML
pages list every source line (Doxygen's source browser). Used because the registry here
does not serve the sdlgfx source package.

    from-doc.py PAGE.html OUT.c
"""
import html
import re
import sys

page, out = sys.argv[1], sys.argv[2]
text = open(page, encoding="utf-8", errors="replace").read()
start = text.index('<pre class="fragment">') + len('<pre class="fragment">')
end = text.index("</pre>", start)
lines = []
for line in text[start:end].split("\n"):
    # Each line starts with its anchor and its number: <a name="l00042"></a>00042 code
    line = re.sub(r'^<a name="l\d+"></a>(<a [^>]*>)?\d+(</a>)? ?', "", line)
    line = re.sub(r"<[^>]+>", "", line)
    lines.append(html.unescape(line))
while lines and not lines[-1].strip():
    lines.pop()
with open(out, "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
