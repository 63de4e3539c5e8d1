#!/usr/bin/env bash
# Installing: `cmake --install` into a prefix given at install time, the
# install then moved elsewhere, and the installed myr started from another
# folder finds its help (H opens it); the Debian package holds the
# programs, the manual pages, the help data, the copyright and the
# changelog, links the shared libraries, and lintian finds no error in it
# (its warnings are listed); the manual pages format without a warning.
# e2e-build: plain
source "$(dirname "$0")/lib.sh"
export LC_ALL=C.UTF-8
unset MYR_DATA

build="$(dirname "$MYR_BINARY")"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
version="$("$MYR_BINARY" --version)"
for tool in cmake cpack dpkg-deb groff; do
  command -v "$tool" >/dev/null || { echo "SKIP [$E2E_NAME]: $tool is not installed"; exit 0; }
done
[ -f "$build/cmake_install.cmake" ] || { echo "SKIP [$E2E_NAME]: $build is not a build folder"; exit 0; }

# ---- the manual pages ----
for page in "$source_dir"/man/myr.1 "$source_dir"/man/myrtool.1; do
  warnings="$(groff -ww -z -man "$page" 2>&1)"
  [ -z "$warnings" ] || e2e_fail "$(basename "$page") formats with warnings: $warnings"
  grep -q "^\.TH [A-Z]* 1 .*\"$version\"" "$page" || e2e_fail "$(basename "$page") does not name $version"
done

# ---- cmake --install, then moved ----
cmake --install "$build" --prefix "$E2E_DIR/prefix" >/dev/null || e2e_fail "cmake --install failed"
installed="$(cd "$E2E_DIR/prefix" && find . -type f | sort | tr '\n' ' ')"
expected="./bin/myr ./bin/myrtool ./share/doc/myr/changelog.gz ./share/doc/myr/copyright ./share/man/man1/myr.1.gz ./share/man/man1/myrtool.1.gz ./share/myr/MYR.DAT "
[ "$installed" = "$expected" ] || e2e_fail "installed: $installed"
mv "$E2E_DIR/prefix" "$E2E_DIR/moved"
[ "$("$E2E_DIR/moved/bin/myrtool" --version)" = "myrtool ${version#myr }" ] || e2e_fail "the installed myrtool"
"$E2E_DIR/moved/bin/myr" --help | grep -qF "$E2E_DIR/moved/share/myr" \
  || e2e_fail "--help does not name the installed data folder"
if "$E2E_DIR/moved/bin/myr" --help | grep -qxF "  $E2E_DIR/moved/bin"; then
  e2e_fail "--help names the installed program's bin folder as a data folder"
fi

mkdir "$E2E_DIR/elsewhere"
E2E_PROGRAM="$E2E_DIR/moved/bin/myr" e2e_start -- -c elsewhere/NEW
e2e_wait_for "Error # 2"
e2e_keys Escape
e2e_wait_for "Room's Title:"
e2e_keys Hall Enter
e2e_wait_for " Hall "
e2e_keys h
e2e_wait_for "World editor help"
e2e_keys Escape
e2e_wait_gone "World editor help"
e2e_keys q
e2e_wait_for "EXIT=0"
e2e_tmux kill-server >/dev/null 2>&1

# ---- the Debian package ----
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$E2E_DIR/deb" >/dev/null 2>"$E2E_DIR/cpack.err" \
  || e2e_fail "cpack failed: $(cat "$E2E_DIR/cpack.err")"
package="$(ls "$E2E_DIR"/deb/myr_*.deb 2>/dev/null | head -n 1)"
[ -n "$package" ] || e2e_fail "no myr_*.deb was made"
[ "$(dpkg-deb -f "$package" Package)" = "myr" ] || e2e_fail "the package is not named myr"
[ "$(dpkg-deb -f "$package" Version)" = "${version#myr }" ] || e2e_fail "the package version is not ${version#myr }"
dpkg-deb -x "$package" "$E2E_DIR/unpacked"
unpacked="$(cd "$E2E_DIR/unpacked" && find . -type f | sort | tr '\n' ' ')"
expected="./usr/bin/myr ./usr/bin/myrtool ./usr/share/doc/myr/changelog.gz ./usr/share/doc/myr/copyright ./usr/share/man/man1/myr.1.gz ./usr/share/man/man1/myrtool.1.gz ./usr/share/myr/MYR.DAT "
[ "$unpacked" = "$expected" ] || e2e_fail "the package holds: $unpacked"
changelog_version="$(zcat "$E2E_DIR/unpacked/usr/share/doc/myr/changelog.gz" | sed -n '1s/^myr (\([^)]*\)).*/\1/p')"
[ "$changelog_version" = "${version#myr }" ] || e2e_fail "the changelog's first entry is $changelog_version, not ${version#myr }"
depends="$(dpkg-deb -f "$package" Depends)"
for library in libpng16-16 zlib1g libstdc++6 libtinfo6; do
  case "$depends" in *"$library"*) ;; *) e2e_fail "the package does not depend on $library: $depends";; esac
done
[ "$("$E2E_DIR/unpacked/usr/bin/myr" --version)" = "$version" ] || e2e_fail "the packaged myr"
cmp -s "$E2E_DIR/unpacked/usr/share/myr/MYR.DAT" "$build/MYR.DAT" || e2e_fail "the packaged MYR.DAT differs"
warnings="$(zcat "$E2E_DIR/unpacked/usr/share/man/man1/myr.1.gz" | groff -ww -z -man 2>&1)"
[ -z "$warnings" ] || e2e_fail "the packaged myr.1 formats with warnings: $warnings"

# ---- lintian: errors fail the test, warnings are listed ----
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$package" >"$E2E_DIR/lintian.out" 2>&1
  grep -E '^W: ' "$E2E_DIR/lintian.out" | sed "s/^/lintian warning [$E2E_NAME]: /"
  if grep -qE '^E: ' "$E2E_DIR/lintian.out"; then
    e2e_fail "lintian finds errors in the package: $(grep -E '^E: ' "$E2E_DIR/lintian.out" | tr '\n' ' ')"
  fi
else
  echo "SKIP [$E2E_NAME]: lintian is not installed (scripts/setup installs it); the package was not checked"
fi
exit 0
