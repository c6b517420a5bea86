#!/usr/bin/env bash
# Builds the Linux release from a clean checkout, into $BUILD_DIR/release (BUILD_DIR: build-release):
#   varno-<version>-linux-<arch>.tar.gz           the bundle (CMake install rules, packed by CPack)
#   varno-<version>-linux-<arch>.tar.gz.minisig   its minisign signature
#   manifest.json                                 the update manifest for the update endpoint
# Options:
#   --version X.Y.Z     release version (default: the version of web/package.json)
#   --public-key FILE   minisign public key built into the updater (without it: no update key,
#                       nothing signed)
#   --secret-key FILE   minisign secret key that signs the bundle (minisign asks its password)
#   --notes TEXT        release notes for the manifest
#   --url BASE          where the bundle will lie (default https://<update host>/releases)
#   --reuse-build       use the web build and build folder as they are (the tests' own build)
#   --test-program      pack the test build of the host instead (end-to-end tests only), into
#                       $BUILD_DIR/release-test
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-release}
version="" public_key="" secret_key="" notes="" url_base="" reuse=0 test_program=0
while (($#)); do
  case $1 in
    --version) version=$2; shift 2 ;;
    --public-key) public_key=$(realpath "$2"); shift 2 ;;
    --secret-key) secret_key=$(realpath "$2"); shift 2 ;;
    --notes) notes=$2; shift 2 ;;
    --url) url_base=${2%/}; shift 2 ;;
    --reuse-build) reuse=1; shift ;;
    --test-program) test_program=1; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

if ((!reuse)); then
  scripts/install-deps.sh
  source scripts/node-env.sh
  (cd web && npm run build)
fi

pubkey_text=""
[[ -n $public_key ]] && pubkey_text=$(base64 -w0 "$public_key")
configure=(-DVARNO_VERSION="$version" -DVARNO_UPDATE_PUBKEY="$pubkey_text")
((reuse)) || configure+=(-DCMAKE_BUILD_TYPE=Release -DVARNO_TESTS=OFF)
cmake -S . -B "$build" "${configure[@]}" >/dev/null
program=varno
((test_program)) && program=varno-test
cmake --build "$build" -j"$(nproc)" --target "$program" varno_icons

read -r version arch < <(python3 -c 'import json,sys; m=json.load(open(sys.argv[1])); print(m["version"], m["arch"])' \
  "$build/host/packaging/app-bundle")
name=varno-$version-linux-$arch
out=$build/release
cpack_args=(-G TGZ)
if ((test_program)); then
  out=$build/release-test
  b=$(realpath "$build")
  cpack_args+=(-D "CPACK_INSTALL_CMAKE_PROJECTS=$b;varno;bundle;/;$b;varno;test_app;/" -D "CPACK_PACKAGE_DIRECTORY=$b/release-test")
fi
rm -f "$out/$name".tar.gz "$out/$name".tar.gz.minisig "$out/manifest.json"
(cd "$build" && cpack "${cpack_args[@]}" >/dev/null)
bundle=$out/$name.tar.gz
echo "bundle: $bundle"

if [[ -z $public_key ]]; then
  echo "built without an update key (--public-key): this build installs no updates; the bundle is not signed"
  exit 0
fi
if [[ -z $secret_key ]]; then
  echo "no secret key (--secret-key): the bundle is not signed"
  exit 0
fi
minisign -S -s "$secret_key" -m "$bundle" -x "$bundle.minisig" -t "VARNO $version linux-$arch" >/dev/null
# The secret key must belong to the public key built in.
minisign -V -q -p "$public_key" -m "$bundle" -x "$bundle.minisig" || {
  echo "the secret key does not belong to the public key" >&2
  rm -f "$bundle.minisig"
  exit 1
}
echo "signature: $bundle.minisig"

if [[ -z $url_base ]]; then
  host=$(sed -n 's/^VARNO_UPDATE_HOST:STRING=//p' "$build/CMakeCache.txt")
  url_base=https://$host/releases
fi
python3 - "$out/manifest.json" "$version" "$notes" "linux-$arch" "$url_base/$name.tar.gz" "$bundle.minisig" <<'PY'
import base64, datetime, json, sys
path, version, notes, platform, url, signature = sys.argv[1:]
manifest = {
    "version": version,
    "notes": notes,
    "pub_date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
    "platforms": {
        platform: {
            "url": url,
            "signature": base64.b64encode(open(signature, "rb").read()).decode(),
            "with_elevated_task": False,
        }
    },
}
with open(path, "w") as f:
    json.dump(manifest, f, indent=2, ensure_ascii=False)
    f.write("\n")
PY
echo "manifest: $out/manifest.json"
