#!/bin/sh
# Names every shared library that the program needs and this system lacks, and every system file of
# the list that is not there (rows whose first column is a path: the certificate bundle that the
# update check verifies the server with), each with the package that carries it on Debian 12 or
# Ubuntu 24.04 (system-libraries.txt). Exits 1 when one is missing.
# Usage: check-libraries [program]   (default: the bundle's libexec/varno)
here=$(dirname "$(readlink -f "$0")")
program=${1:-$here/varno}
list=$here/../system-libraries.txt
missing=$(LC_ALL=C ldd "$program" 2>/dev/null | awk '$2 == "=>" && $3 == "not" {print $1}')
for file in $(awk '$1 ~ /^\// {print $1}' "$list" 2>/dev/null); do
  [ -e "$file" ] || missing="$missing $file"
done
[ -z "$missing" ] && exit 0
column=2
if [ -r /etc/os-release ] && grep -q '^ID=ubuntu' /etc/os-release; then column=3; fi
packages=
echo "VARNO cannot start: these system libraries or files are missing:"
for lib in $missing; do
  package=$(awk -v lib="$lib" -v c="$column" '$1 == lib {print $c}' "$list" 2>/dev/null)
  echo "  $lib (package ${package:-unknown})"
  [ -n "$package" ] && packages="$packages $package"
done
[ -n "$packages" ] && echo "Install them with: sudo apt install$packages"
exit 1
