// The golden take-away receipt written with the npm encoder, as the comparison for bench_printing:
// same paper width (48 columns), same text, styles, alignment and cut. Prints microseconds per
// receipt, the median of ten batches. Run by compare.sh with the encoder installed beside it.
import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';

const count = Math.max(10, Number(process.argv[2] ?? 10000));
const two = [{ width: 36, align: 'left' }, { width: 12, align: 'right' }];
const nested = (indent) => [{ width: indent, align: 'left' }, { width: 48 - indent, align: 'left' }];

function receipt() {
    const e = new ReceiptPrinterEncoder({ language: 'esc-pos', columns: 48 });
    e.initialize()
        .align('center').size(2, 2).line('TAX INVOICE')
        .size(1, 1).line('ABN: 12 345 678 901')
        .line('TEL: 02 9000 0000')
        .line('1 George St Sydney NSW 2000')
        .align('left').rule({ style: 'single' })
        .size(2, 2).table([{ width: 12, align: 'left' }, { width: 12, align: 'right' }], [['Take-Away', '# K57']])
        .size(1, 1).table(two, [['Ann', '12:05 14/03']])
        .rule({ style: 'single' })
        .table(two, [['Product', 'Price'], ['Flat White', '$5.5']])
        .table(nested(4), [['', 'Milk']])
        .table(nested(8), [['', 'Oat ($0.8) X1']])
        .table(nested(4), [['', 'Extras']])
        .table(nested(8), [['', 'Extra shot ($0.5) X2']])
        .line('Note: extra hot')
        .table(two, [['Chicken Laksa 鸡肉叻沙', '$18.5'], ['Water', '$3.0']])
        .rule({ style: 'single' })
        .align('right').line('Subtotal: $33.30')
        .line('Card Surcharge: $1.5')
        .underline(true).line('Total: $34.80').underline(false)
        .align('left').rule({ style: 'single' })
        .align('right').line('Payment: Card')
        .align('left').line('Note: ')
        .line('  No cutlery 不要餐具')
        .newline(6)
        .cut();
    return e.encode();
}

let bytes = 0;
for (let i = 0; i < Math.min(count, 1000); ++i) // warm-up: let the JIT settle first
    bytes += receipt().length;
const batch = Math.floor(count / 10);
const us = [];
for (let b = 0; b < 10; ++b) {
    const start = process.hrtime.bigint();
    for (let i = 0; i < batch; ++i)
        bytes += receipt().length;
    us.push(Number(process.hrtime.bigint() - start) / 1000 / batch);
}
us.sort((a, b) => a - b);
console.log(`bytes per receipt: ${receipt().length}`);
console.log(`microseconds per receipt: ${us[5].toFixed(2)}`);
if (bytes === 0)
    process.exit(1);
