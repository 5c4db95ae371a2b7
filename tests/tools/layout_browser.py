#!/usr/bin/env python3
"""Records what a real browser makes of each layout case.

Every tree under tests/fixtures/layout/*.json becomes HTML and CSS (each node a
display:flex, box-sizing:border-box div; a measured leaf holds a fixed-size block of
its `measure`), headless Chromium lays the page out, and each node's border box
(getBoundingClientRect, relative to the root) is written to
tests/fixtures/layout/expected/NAME.json as {"boxes": [[x, y, width, height], ...]},
rounded to two decimals. Scroll containers also get their scrollWidth and
scrollHeight under "scroll" as [[node index, width, height], ...].

Run by hand: it installs Chromium when it is missing. CI only reads the results.
    tests/tools/layout_browser.py [CASE.json ...]
"""

import glob
import html
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.normpath(os.path.join(HERE, "..", "fixtures", "layout"))
EXPECTED = os.path.join(CASES, "expected")
CASE_SPACING = 4000  # px between case roots on the page

PLAIN = {
    "flex_direction": "flex-direction",
    "flex_wrap": "flex-wrap",
    "flex_grow": "flex-grow",
    "flex_shrink": "flex-shrink",
    "align_items": "align-items",
    "align_self": "align-self",
    "align_content": "align-content",
    "justify_content": "justify-content",
    "position": "position",
    "overflow": "overflow",
    "overflow_x": "overflow-x",
    "overflow_y": "overflow-y",
}
LENGTHS = {
    "flex_basis": "flex-basis",
    "width": "width",
    "height": "height",
    "min_width": "min-width",
    "min_height": "min-height",
    "max_width": "max-width",
    "max_height": "max-height",
    "top": "top",
    "right": "right",
    "bottom": "bottom",
    "left": "left",
}
GAPS = {"gap": "gap", "row_gap": "row-gap", "column_gap": "column-gap"}


def css_length(v, key):
    if isinstance(v, (int, float)):
        return f"{v}px"
    if v == "auto" and key.startswith("max_"):
        return "none"
    return str(v)


def css(style):
    out = ["display:flex", "box-sizing:border-box"]
    for key, value in style.items():
        if key in PLAIN:
            out.append(f"{PLAIN[key]}:{value}")
        elif key in LENGTHS:
            out.append(f"{LENGTHS[key]}:{css_length(value, key)}")
        elif key in GAPS:
            out.append(f"{GAPS[key]}:{value}px")
        elif key == "padding":
            out.append("padding:" + " ".join(f"{v}px" for v in value))
        elif key == "border":
            out.append("border-style:solid;border-color:#000")
            out.append("border-width:" + " ".join(f"{v}px" for v in value))
        elif key == "margin":
            out.append("margin:" + " ".join(css_length(v, "margin") for v in value))
        else:
            raise SystemExit(f"unknown style key {key!r}")
    return ";".join(out)


def node_html(node, is_root=False):
    style = dict(node.get("style", {}))
    if is_root and style.get("position", "static") == "static":
        style["position"] = "relative"  # the root is every absolute node's last resort
    inner = ""
    if "measure" in node:
        w, h = node["measure"]
        inner = f'<div class="m" style="flex:none;width:{w}px;height:{h}px"></div>'
    for child in node.get("children", []):
        inner += node_html(child)
    return f'<div class="n" style="{html.escape(css(style))}">{inner}</div>'


SCRIPT = """
<script>
const out = {};
for (const wrap of document.querySelectorAll('.case')) {
  const nodes = wrap.querySelectorAll('.n');
  const r0 = nodes[0].getBoundingClientRect();
  const boxes = [], scroll = [];
  nodes.forEach((n, i) => {
    const r = n.getBoundingClientRect();
    boxes.push([r.left - r0.left, r.top - r0.top, r.width, r.height]);
    const cs = getComputedStyle(n);
    if (cs.overflowX !== 'visible' || cs.overflowY !== 'visible')
      scroll.push([i, n.scrollWidth, n.scrollHeight]);
  });
  out[wrap.dataset.name] = {boxes, scroll};
}
const pre = document.createElement('pre');
pre.id = 'result';
pre.textContent = JSON.stringify(out);
document.body.appendChild(pre);
</script>
"""


def page(cases):
    parts = [
        "<!doctype html><html><head><meta charset=utf-8><style>",
        "html,body{margin:0;padding:0}",
        "*{scrollbar-width:none}*::-webkit-scrollbar{display:none}",
        ".case{position:absolute;left:0}",
        "</style></head><body>",
    ]
    for i, (name, tree) in enumerate(cases):
        parts.append(f'<div class="case" data-name="{html.escape(name)}" '
                     f'style="top:{i * CASE_SPACING}px">{node_html(tree, True)}</div>')
    parts.append(SCRIPT)
    parts.append("</body></html>")
    return "\n".join(parts)


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    print("installing chromium ...", file=sys.stderr)
    subprocess.run(["apt-get", "install", "-y", "chromium"], check=True)
    return shutil.which("chromium")


def run_browser(html_text):
    with tempfile.TemporaryDirectory() as tmp:
        page_path = os.path.join(tmp, "cases.html")
        with open(page_path, "w") as f:
            f.write(html_text)
        args = [chromium(), "--headless", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--hide-scrollbars", "--force-device-scale-factor=1",
                f"--user-data-dir={os.path.join(tmp, 'profile')}",
                "--window-size=2000,2000", "--dump-dom", "file://" + page_path]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        dom = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    start = dom.find('<pre id="result">')
    end = dom.find("</pre>", start)
    if start < 0 or end < 0:
        raise SystemExit("the browser produced no result")
    return json.loads(html.unescape(dom[start + len('<pre id="result">'):end]))


def r2(v):
    r = round(v * 100) / 100
    return 0 if r == 0 else (int(r) if r == int(r) else r)


def main():
    paths = sys.argv[1:] or sorted(glob.glob(os.path.join(CASES, "*.json")))
    cases = []
    for p in paths:
        with open(p) as f:
            cases.append((os.path.splitext(os.path.basename(p))[0], json.load(f)))
    result = run_browser(page(cases))
    os.makedirs(EXPECTED, exist_ok=True)
    for name, _ in cases:
        got = result[name]
        record = {"boxes": [[r2(v) for v in b] for b in got["boxes"]]}
        if got["scroll"]:
            record["scroll"] = got["scroll"]
        with open(os.path.join(EXPECTED, name + ".json"), "w") as f:
            f.write(json.dumps(record, separators=(", ", ": ")) + "\n")
    print(f"{len(cases)} cases recorded in {EXPECTED}")


if __name__ == "__main__":
    main()
