#!/bin/sh
# Every road from our text to a toolkit string goes through the text
# layer's helper: the toolkit's own UTF-8 conversion overruns its buffer on
# malformed text.  Lists each other call and fails when there is one.
# Tests are left out: they convert only text they wrote themselves.
cd "${1:-.}" || exit 2
calls=$(grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.mm' --include='*.inc' \
  'String[[:space:]]*::[[:space:]]*fromUTF8|CharPointer_UTF8[[:space:]]*[({]|createStringFromData|loadFileAsString|readEntireStreamAsString' \
  --exclude-dir=tests --exclude-dir='build*' . | grep -v '^\./graphics/text/utf8text\.cpp:')
if [ -n "$calls" ]; then
  echo "the toolkit's UTF-8 conversion called outside graphics/text/utf8text.cpp (use zek::fromUTF8):"
  echo "$calls"
  exit 1
fi
echo "no call outside the helper"
