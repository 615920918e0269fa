// Prints what ASYNCIFY costs the proof: its frame's work drawn back to back in the two
// page builds, alternating, many times (the machine is shared: medians and minimums), and
// the sizes of their files. A benchmark that prints figures; it checks nothing.
//
//   node bench.js PROOF_DIR
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { serve, launch } = require('./harness');

const proofDir = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web/proof'));
const variants = ['asyncify', 'loop'];

(async () => {
  const { browser, cleanup } = await launch();
  const pages = {};
  const servers = [];
  for (const v of variants) {
    const server = await serve(path.join(proofDir, `site-${v}`));
    servers.push(server);
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.quopzPage && window.quopzPage.frames > 30, { timeout: 30000 });
    pages[v] = page;
  }
  const runs = { asyncify: [], loop: [] };
  for (let i = 0; i < 15; i++) {
    for (const v of variants) runs[v].push(await pages[v].evaluate(() => Module._proof_bench(100)));
  }
  const median = (a) => [...a].sort((x, y) => x - y)[a.length >> 1];
  console.log('ms per frame drawn back to back (15 runs of 100 frames):');
  for (const v of variants) {
    console.log(`  ${v.padEnd(9)} median ${median(runs[v]).toFixed(3)}  best ${Math.min(...runs[v]).toFixed(3)}`);
  }
  console.log('\nbytes, raw and gzip -9:');
  for (const v of variants) {
    for (const f of ['game.wasm', 'game.js', 'game.data', 'page.js', 'index.html', 'page.css']) {
      const data = fs.readFileSync(path.join(proofDir, `site-${v}`, f));
      console.log(`  ${v.padEnd(9)} ${f.padEnd(11)} ${String(data.length).padStart(9)} ${String(zlib.gzipSync(data, { level: 9 }).length).padStart(9)}`);
    }
  }
  await browser.close();
  servers.forEach((s) => s.close());
  cleanup();
})();
