# What the suite installs under /usr, the one list of it: sourced by tools/install_check.sh and
# by ./tkx package.

contents_tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The guides' screenshots, as docs/screenshots.txt lists them: name.png, and windows-name.png
# for those taken on Windows too.
screenshot_files() {
    grep -E '^[a-z]' "$contents_tools/../docs/screenshots.txt" | while read -r shot where; do
        echo "$shot.png"
        [ "${where:-}" != windows ] || echo "windows-$shot.png"
    done
}

# Every file that the suite installs, as extended regular expressions of its path under /usr
# ("bin/rodavo"), one per line: the programs, their entries, icons, man pages and guides.
installed_patterns() {
    local shots
    shots="$(screenshot_files | sed 's/\./\\./g' | paste -sd '|')"
    printf '%s\n' \
        '^bin/(rodavo|celvane|trimbel)$' \
        '^libexec/tkx-racing-tools/tkx-access-import$' \
        '^share/applications/(rodavo|celvane|trimbel)\.desktop$' \
        '^share/icons/hicolor/[0-9]+x[0-9]+/apps/(rodavo|celvane|trimbel)\.png$' \
        '^share/man/man1/(rodavo|celvane|trimbel)\.1\.gz$' \
        '^share/doc/tkx-racing-tools/((rodavo|celvane|trimbel)\.md|copyright|changelog\.gz)$' \
        "^share/doc/tkx-racing-tools/($shots)\$"
}
