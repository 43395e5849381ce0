// Lints GS1 element strings with bwip-js, one per line of standard input, and prints for
// each "ok" or "error" by its default rules, then the same with lintreqs (missing
// companion identifiers are errors), separated by a tab.
const bwipjs = require('bwip-js');
const lines = require('fs').readFileSync(0, 'utf8').split('\n');
if (lines[lines.length - 1] === '') lines.pop();
const lint = (text, opts) => {
  try {
    bwipjs.toSVG(Object.assign({bcid: 'gs1-128', text}, opts));
    return 'ok';
  } catch (e) {
    return 'error';
  }
};
const out = lines.map((text) => lint(text, {}) + '\t' + lint(text, {lintreqs: true}));
process.stdout.write(out.join('\n') + '\n');
