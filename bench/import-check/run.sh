#!/usr/bin/env bash
# The import's record check (parse, rows and links) for 20,000 and 60,000 chapters of one course, on
# the page's own code under Node. Run by hand, never from CI. Linear work shows as a ratio near 3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../web"
source ../scripts/node-env.sh
[[ -d node_modules ]] || npm ci --no-audit --no-fund
npx vitest bench --run src/features/pengaturan/helper/backup-record.bench.ts
