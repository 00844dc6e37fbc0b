#!/bin/sh
# Times the golden take-away receipt built by bench_printing beside the npm encoder writing the same
# receipt, both on one CPU, three runs each, alternating; prints the medians and the ratio.
# Usage: bench/printing/compare.sh [build dir, default build-release] [receipts per run]
# The encoder is a benchmark-only npm package, installed under the build tree on first use.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build-release}" && pwd)
count=${2:-10000}
bench="$build/bench/printing/bench_printing"
npmdir="$build/bench/printing/npm"
cpu=${BENCH_CPU:-$(($(nproc) - 1))}

[ -x "$bench" ] || { echo "no $bench: build the bench_printing target first" >&2; exit 1; }
if [ ! -d "$npmdir/node_modules/@point-of-sale/receipt-printer-encoder" ]; then
    mkdir -p "$npmdir"
    npm install --prefix "$npmdir" --no-audit --no-fund --no-save \
        @point-of-sale/receipt-printer-encoder@4.0.1 >/dev/null
fi
# Node resolves the package from the script's own folder.
cp "$here/encoder_receipt.mjs" "$npmdir/"

ours=""
theirs=""
for run in 1 2 3; do
    o=$(taskset -c "$cpu" "$bench" "$count" | sed -n 's/^microseconds per receipt: //p')
    t=$(taskset -c "$cpu" node "$npmdir/encoder_receipt.mjs" "$count" | sed -n 's/^microseconds per receipt: //p')
    echo "run $run: bench_printing $o us, npm encoder $t us"
    ours="$ours $o"
    theirs="$theirs $t"
done
median() { printf '%s\n' $1 | sort -g | sed -n 2p; }
mo=$(median "$ours")
mt=$(median "$theirs")
echo "median on CPU $cpu: bench_printing $mo us, npm encoder $mt us per receipt"
awk -v o="$mo" -v t="$mt" 'BEGIN { printf "ratio: %.0fx faster (goal >= 100x)\n", t / o }'
