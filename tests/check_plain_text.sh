#!/usr/bin/env bash
# Message boxes show file names, paths and what files hold, so every one is a
# TMessageBox (ui/widgets/PlainText.h), whose text is plain text: Qt's own
# helpers and a QMessageBox made directly guess markup from the text.
set -euo pipefail
cd "$1"
found=$(git ls-files -- 'ui/*.cpp' 'ui/*.h' 'tools/*.cpp' | grep -v '^ui/widgets/PlainText\.' |
  xargs grep -nE 'QMessageBox::(information|warning|question|critical|about|aboutQt) *\(|new QMessageBox\b|QMessageBox +[A-Za-z_][A-Za-z0-9_]* *[({]' || true)
if [[ -n $found ]]; then
  echo "message boxes that do not go through TMessageBox:"
  echo "$found"
  exit 1
fi
