#!/usr/bin/env bash
# Makes the two documents of the web menu (app/html/doc/*.ms, groff's ms macros) into
# PDF files in the doc folder of a web content folder, with groff's PDF output
# (scripts/setup.sh installs groff). Every font is embedded (gropdf -e, with the font
# files that scripts/setup.sh installs), so that any viewer lays the text out with the
# document's own fonts; without those files the documents are made without them, with a
# warning. Without groff's PDF device the documents are left out with a warning: the
# menu's links then find nothing.
# Usage: scripts/web-docs.sh <htdocs folder>
set -euo pipefail
out=${1:?usage: web-docs.sh <htdocs folder>}
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out/doc"
for source in "$top"/app/html/doc/*.ms; do
  name=$(basename "$source" .ms)
  make_pdf() { groff -ms -T pdf -dpaper=a4 -P-pa4 "$@" "$source" >"$out/doc/$name.pdf.new" 2>"$out/doc/$name.log"; }
  if ! make_pdf -P-e; then
    echo "web-docs: $name.pdf without its fonts embedded: $(tail -n 1 "$out/doc/$name.log")" >&2
    if ! make_pdf; then
      echo "web-docs: groff could not make $name.pdf: $(tail -n 1 "$out/doc/$name.log")" >&2
      rm -f "$out/doc/$name.pdf.new"
      continue
    fi
  fi
  mv "$out/doc/$name.pdf.new" "$out/doc/$name.pdf"
  rm -f "$out/doc/$name.log"
done
