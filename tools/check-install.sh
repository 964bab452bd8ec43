#!/usr/bin/env bash
# Installs a built tree into a temporary folder (DESTDIR) as a package would and checks that
# every program, its data, help, desktop entry and icon, the file types and the AppStream
# description are where the desktop and the programs look for them, and that the desktop
# entries, the file types and the description validate. Usage:
#   tools/check-install.sh [--package] [BUILD]   BUILD: a built tree (build/ by default);
#                                                --package: the same checks on the Debian
#                                                package cpack makes (some seconds more)
set -euo pipefail
cd "$(dirname "$0")/.."
package=0
if [ "${1:-}" = "--package" ]; then
  package=1
  shift
fi
build=${1:-build}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

if [ "$package" -eq 1 ]; then
  (cd "$build" && cpack -G DEB -B "$root/package" >/dev/null)
  deb=$(ls "$root"/package/*.deb)
  dpkg-deb -x "$deb" "$root"
  echo "check-install: $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
else
  DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
fi
usr="$root/usr"
failed=0
fail() {
  echo "check-install: $*" >&2
  failed=1
}

# What each program needs: the executable, and (beside it in ../share/cadenzo, where the
# programs find their shared data) the help and the default files copied into a user's
# program folder at the first start.
expected=(
  bin/cadenzo bin/brindle bin/quorra bin/velmont bin/cadenzo-cli
  share/cadenzo/cadenzo.html share/cadenzo/vpp.dfl share/cadenzo/tcs.dfl
  share/cadenzo/gm.pmp share/cadenzo/xg.pmp
  share/mime/packages/cadenzo.xml
  share/metainfo/com.larkspursoundworks.cadenzo.metainfo.xml
)
for program in cadenzo brindle quorra velmont; do
  expected+=("share/applications/$program.desktop" "share/icons/hicolor/scalable/apps/$program.svg")
done
for file in "${expected[@]}"; do
  [ -f "$usr/$file" ] || fail "not installed: /usr/$file"
done
for program in cadenzo brindle quorra velmont cadenzo-cli; do
  [ -x "$usr/bin/$program" ] || fail "not executable: /usr/bin/$program"
done

# Every desktop entry names an installed program and icon.
for entry in "$usr"/share/applications/*.desktop; do
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -x "$usr/bin/$exec_name" ] || fail "$(basename "$entry"): Exec=$exec_name is not installed"
  [ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "$(basename "$entry"): Icon=$icon is not installed"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "$(basename "$entry") does not validate"
  fi
done
if ! command -v desktop-file-validate >/dev/null; then
  echo "check-install: desktop-file-validate not found (desktop-file-utils): entries not validated"
fi

if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic \
    "$usr/share/metainfo/com.larkspursoundworks.cadenzo.metainfo.xml" >/dev/null ||
    fail "the AppStream metainfo does not validate"
fi

# The file types: the database builds from them and knows each of the suite's extensions.
if command -v update-mime-database >/dev/null; then
  update-mime-database "$usr/share/mime" 2>/dev/null || fail "the MIME types do not build"
  for extension in kbm nkt dkt ckt pmp tcs syx; do
    grep -q "\*\.$extension\$" "$usr/share/mime/globs" ||
      fail "no MIME type for .$extension files"
  done
fi

# The installed command-line program runs from its new place.
"$usr/bin/cadenzo-cli" --help >/dev/null || fail "the installed cadenzo-cli does not run"

[ "$failed" -eq 0 ] && echo "check-install: the installed tree is complete"
exit "$failed"
