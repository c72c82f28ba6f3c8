#!/usr/bin/env python3
"""The speed peer of GetOnlyTextData: python3's html.parser taking the text of a page.

    QX_BENCH_PAGE_OUT=/tmp/page.html bench_content && python3 html_parser_peer.py /tmp/page.html
prints the milliseconds per parse (best of 5)."""
import sys
import time
from html.parser import HTMLParser


class TextOnly(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self.skip = 0

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style"):
            self.skip += 1

    def handle_endtag(self, tag):
        if tag in ("script", "style") and self.skip:
            self.skip -= 1

    def handle_data(self, data):
        if not self.skip:
            self.parts.append(data)


def main():
    page = open(sys.argv[1], encoding="utf-8").read()
    best = None
    for _ in range(5):
        start = time.perf_counter()
        p = TextOnly()
        p.feed(page)
        p.close()
        " ".join(p.parts)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    print(f"html.parser: {best * 1000:.1f} ms per parse of {len(page.encode('utf-8'))} bytes")


if __name__ == "__main__":
    main()
