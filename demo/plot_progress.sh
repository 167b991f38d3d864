#!/usr/bin/env bash
# Draws the progress reports a demo page received against time, as SVG on
# standard output, with a grid line every half second: the page gets at most
# one report per half second, plus every report of 100 percent.
# usage: plot_progress.sh BROWSER_OUTPUT > plot.svg
# Reads the page's console lines "console: progress: P% at S s".
# Fails (exit 1, nothing written) when the output holds no report.
set -euo pipefail
awk '
/^console: progress: / {
  percent = $3; sub(/%$/, "", percent)
  n++; t[n] = $5 + 0; p[n] = percent + 0
}
END {
  if (n == 0) exit 1
  width = 640; height = 360; left = 60; right = 20; top = 40; bottom = 50
  span = 0.5
  for (i = 1; i <= n; i++) if (t[i] > span) span = t[i]
  span = int(span * 2 + 0.999) / 2
  if (span < 0.5) span = 0.5
  top_percent = 100
  for (i = 1; i <= n; i++) if (p[i] > top_percent) top_percent = p[i]
  plot_w = width - left - right; plot_h = height - top - bottom
  printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" ", width, height
  printf "font-family=\"sans-serif\" font-size=\"12\">\n"
  printf "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n"
  closest = -1
  for (i = 2; i <= n; i++) {
    if (p[i] < 100 && (closest < 0 || t[i] - t[i - 1] < closest)) closest = t[i] - t[i - 1]
  }
  printf "<text x=\"%d\" y=\"22\" font-size=\"14\">Progress reports the page received (%d)", left, n
  if (closest >= 0) printf "; closest below 100%%: %.3f s apart", closest
  printf "</text>\n"
  for (s = 0; s <= span + 1e-9; s += 0.5) {
    x = left + s / span * plot_w
    printf "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#ddd\"/>\n", x, top, x, top + plot_h
    printf "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%.1f</text>\n", x, top + plot_h + 16, s
  }
  for (q = 0; q <= 100; q += 25) {
    y = top + plot_h - q / top_percent * plot_h
    printf "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"#ddd\"/>\n", left, y, left + plot_w, y
    printf "<text x=\"%d\" y=\"%.1f\" text-anchor=\"end\">%d%%</text>\n", left - 6, y + 4, q
  }
  printf "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">seconds after the update request</text>\n", left + plot_w / 2, height - 10
  printf "<polyline fill=\"none\" stroke=\"steelblue\" stroke-width=\"1.5\" points=\""
  for (i = 1; i <= n; i++) {
    px[i] = left + t[i] / span * plot_w
    py[i] = top + plot_h - p[i] / top_percent * plot_h
    printf "%s%.1f,%.1f", (i > 1 ? " " : ""), px[i], py[i]
  }
  printf "\"/>\n"
  for (i = 1; i <= n; i++) {
    printf "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3.5\" fill=\"steelblue\">", px[i], py[i]
    printf "<title>%.1f%% at %.3f s</title></circle>\n", p[i], t[i]
  }
  printf "</svg>\n"
}' "$1"
