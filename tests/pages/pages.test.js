// The online map's pages as the build installs them beside the module, in
// the system's headless Chromium: the page protocol's 18 functions with
// their arguments, the view event with its bounds, the user's mouse, and
// screenshots that show the right tile at the right place, over a tile
// folder this test writes (its name holds & # % + a space and a non-ASCII
// letter). Every request a page makes is seen here: the tile server and the
// event address are answered locally, anything else fails the test.
'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const acorn = require('acorn');
const { chromium } = require('playwright-core');
const { solidPng, readPng } = require('./png');

const PAGE_DIR = process.env.NAVREL_PAGE_DIR || path.resolve(__dirname, '../../build/bin');
const TILE_SERVER = 'https://tile.openstreetmap.org/';
const EVENT_WORDS = ['NavrelOnlineEventHandler', 'InvalidateMarkerAndTrack'];
const WIDTH = 640;
const HEIGHT = 480;
// The view the page reports: the window less 15 pixels right, 1 at the bottom.
const VIEW_W = WIDTH - 15;
const VIEW_H = HEIGHT - 1;
const TILE_ZOOMS = [0, 1, 2, 3, 4];

// --- The standard tile projection, as the control's pages must use it ---
const worldSize = (z) => 256 * 2 ** z;
const lngToX = (lng, z) => (lng + 180) / 360 * worldSize(z);
const latToY = (lat, z) => {
  const s = Math.sin(lat * Math.PI / 180);
  return (0.5 - Math.log((1 + s) / (1 - s)) / (4 * Math.PI)) * worldSize(z);
};
const xToLng = (x, z) => x / worldSize(z) * 360 - 180;

// Each tile its own colour.
const tileColour = (z, x, y) => [(30 + 40 * z) % 256, (x * 53 + 17) % 256, (y * 97 + 11) % 256];

function findChromium() {
  if (process.env.NAVREL_CHROMIUM) return process.env.NAVREL_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('Chromium not found on PATH (./navrel setup installs it)');
}

// The address the control navigates to: "?t={ticks}" and, for the offline
// page, the tile template with the folder percent-encoded.
function pageUrl(name, tileFolder) {
  let url = 'file://' + path.join(PAGE_DIR, name) + '?t={12345}';
  if (tileFolder !== undefined) {
    const encoded = encodeURIComponent(tileFolder.replace(/^\//, ''))
      .replace(/%2F/g, '/').replace(/%3A/g, ':');
    url += '&TilesPath=file:///' + encoded + '/${z}/${x}/${y}.png';
  }
  return url;
}

let browser;
let tileFolder;

before(async () => {
  assert.ok(fs.existsSync(path.join(PAGE_DIR, 'OSM_Offline.html')), 'pages not built in ' + PAGE_DIR);
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'navrel-pages-'));
  tileFolder = path.join(root, 'Karten & #1 %20 +ü', 'Tiles');
  for (const z of TILE_ZOOMS) {
    for (let x = 0; x < 2 ** z; x++) {
      fs.mkdirSync(path.join(tileFolder, String(z), String(x)), { recursive: true });
      for (let y = 0; y < 2 ** z; y++)
        fs.writeFileSync(path.join(tileFolder, String(z), String(x), y + '.png'),
                         solidPng(256, 256, tileColour(z, x, y)));
    }
  }
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--hide-scrollbars'];
  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
});

after(async () => {
  if (browser) await browser.close();
  if (tileFolder) fs.rmSync(path.dirname(path.dirname(tileFolder)), { recursive: true, force: true });
});

// A page with every request recorded: files load, tiles of the tile server
// come from the generator, the event address answers "no content" (the
// browser stays, as the control's cancel leaves it), anything else fails.
async function openPage(url) {
  const page = await browser.newPage({ viewport: { width: WIDTH, height: HEIGHT } });
  const log = { events: [], tiles: [], files: [], foreign: [] };
  await page.route('**/*', (route) => {
    const u = route.request().url();
    if (u.startsWith('file:')) {
      log.files.push(decodeURIComponent(u));
      return route.continue();
    }
    if (EVENT_WORDS.some((w) => u.includes(w))) {
      log.events.push(u);
      return route.fulfill({ status: 204, body: '' });
    }
    const m = u.startsWith(TILE_SERVER) && /^(\d+)\/(\d+)\/(\d+)\.png$/.exec(u.slice(TILE_SERVER.length));
    if (m) {
      const [z, x, y] = m.slice(1).map(Number);
      log.tiles.push([z, x, y]);
      return route.fulfill({ status: 200, contentType: 'image/png', body: solidPng(256, 256, tileColour(z, x, y)) });
    }
    log.foreign.push(u);
    return route.abort();
  });
  await page.goto(url);
  const call = (name, ...args) => page.evaluate(([n, a]) => window[n].apply(null, a), [name, args]);
  // Waits until count events in all arrived, then a little longer to see
  // that no more come.
  const events = async (count) => {
    const end = Date.now() + 3000;
    while (log.events.length < count && Date.now() < end) await page.waitForTimeout(20);
    await page.waitForTimeout(150);
    return log.events.length;
  };
  return { page, log, call, events };
}

// The tile colour at view pixel (px, py) for a view at zoom z, centred on
// (lng, lat); null near a tile's edge.
function expectedColour(lng, lat, z, px, py) {
  const wx = lngToX(lng, z) - VIEW_W / 2 + px;
  const wy = latToY(lat, z) - VIEW_H / 2 + py;
  const fx = wx - Math.floor(wx / 256) * 256;
  const fy = wy - Math.floor(wy / 256) * 256;
  if (fx < 3 || fx > 253 || fy < 3 || fy > 253) return null;
  const n = 2 ** z;
  const tx = ((Math.floor(wx / 256) % n) + n) % n;
  return tileColour(z, tx, Math.floor(wy / 256));
}

async function checkTilesOnScreen(page, lng, lat, z) {
  const shot = readPng(await page.screenshot());
  let checked = 0;
  for (let py = 10; py < HEIGHT - 20; py += 47) {
    for (let px = 10; px < WIDTH - 100; px += 53) {
      const want = expectedColour(lng, lat, z, px, py);
      if (want === null) continue;
      assert.deepEqual(shot.pixel(px, py), want, `pixel (${px}, ${py})`);
      checked++;
    }
  }
  assert.ok(checked > 20, 'enough sample points');
}

const close = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} vs ${expected}`);

describe('the pages as installed', () => {
  test('run nothing but their own ES5 script, and name no script or style file', () => {
    for (const name of ['OSM.html', 'OSM_Offline.html', 'NoInternet.html']) {
      const html = fs.readFileSync(path.join(PAGE_DIR, name), 'utf8');
      assert.doesNotMatch(html, /<script[^>]*\bsrc=/i, name);
      assert.doesNotMatch(html, /<link\b/i, name);
      assert.match(html, /<meta http-equiv="X-UA-Compatible" content="IE=edge">/, name);
      for (const [, body] of html.matchAll(/<script>([\s\S]*?)<\/script>/g))
        acorn.parse(body, { ecmaVersion: 5 });  // throws on anything newer
    }
  });
});

describe('offline page over a local tile folder', () => {
  test('every protocol function gives its documented result', async () => {
    const { page, log, call, events } = await openPage(pageUrl('OSM_Offline.html', tileFolder));
    try {
      let n = 0;
      await call('SetZoomLevel', 3, 1);
      assert.equal(await call('GetZoomLevel'), 3);
      assert.equal(await events(++n), n);
      await call('SetCenter', 8.5, 47.25);
      close(await call('GetCenterLng'), 8.5, 1e-9, 'centre longitude');
      close(await call('GetCenterLat'), 47.25, 1e-9, 'centre latitude');
      assert.equal(await events(++n), n);

      // The bounds are the view's edges: 625 x 479 pixels about the centre.
      const bounds = async () => ({
        left: await call('GetLeftBound'), top: await call('GetTopBound'),
        right: await call('GetRightBound'), bottom: await call('GetBottomBound'),
      });
      let b = await bounds();
      close(b.left, xToLng(lngToX(8.5, 3) - VIEW_W / 2, 3), 1e-9, 'left');
      close(b.right, xToLng(lngToX(8.5, 3) + VIEW_W / 2, 3), 1e-9, 'right');
      close(latToY(b.top, 3), latToY(47.25, 3) - VIEW_H / 2, 1e-6, 'top');
      close(latToY(b.bottom, 3), latToY(47.25, 3) + VIEW_H / 2, 1e-6, 'bottom');

      // Pan: positive dx east, positive dy south, in pixels.
      await call('Pan', 100, -50);
      b = await bounds();
      close(lngToX(await call('GetCenterLng'), 3), lngToX(8.5, 3) + 100, 1e-6, 'pan east');
      close(latToY(await call('GetCenterLat'), 3), latToY(47.25, 3) - 50, 1e-6, 'pan north');
      close(lngToX(b.left, 3), lngToX(8.5, 3) + 100 - VIEW_W / 2, 1e-6, 'left after pan');
      assert.equal(await events(++n), n);

      const zooms = [
        ['ZoomIn', [], 4], ['ZoomOut', [], 3],
        ['SetZoomLevel', [-1, 1], 0],      // the widest view
        ['ZoomOut', [], 0],                // no wider: no change, no event
        ['SetZoomLevel', [5, 0], 13],      // the page's own default level
        ['SetZoomLevel', [30, 1], 19], ['ZoomIn', [], 19],
        ['SetZoomLevel', [2.6, 1], 3],
      ];
      for (const [fn, args, level] of zooms) {
        const before = await call('GetZoomLevel');
        await call(fn, ...args);
        assert.equal(await call('GetZoomLevel'), level, `${fn}(${args})`);
        const changed = before !== level || fn === 'SetZoomLevel';
        if (changed) n++;
        assert.equal(await events(n), n, `events after ${fn}(${args})`);
      }

      // FitTrack(north, west, south, east): the largest level that shows the box, centred.
      await call('FitTrack', 48.0, 8.0, 47.0, 9.5);
      const z = await call('GetZoomLevel');
      const w = (zz) => lngToX(9.5, zz) - lngToX(8.0, zz);
      const h = (zz) => latToY(47.0, zz) - latToY(48.0, zz);
      assert.ok(w(z) <= VIEW_W && h(z) <= VIEW_H, 'the box fits');
      assert.ok(w(z + 1) > VIEW_W || h(z + 1) > VIEW_H, 'and no closer level fits it');
      b = await bounds();
      assert.ok(b.left <= 8.0 && b.right >= 9.5 && b.top >= 48.0 && b.bottom <= 47.0, JSON.stringify(b));
      close(await call('GetCenterLng'), 8.75, 1e-9, 'fit centre');
      assert.equal(await events(++n), n);

      // Resize: the page measures its window, whatever the numbers say.
      await call('Resize', 600, 450);
      assert.equal(await events(++n), n);
      await page.setViewportSize({ width: 800, height: 600 });
      assert.equal(await events(++n), n, 'a window resize is a view change too');
      b = await bounds();
      close(lngToX(b.right, z) - lngToX(b.left, z), 800 - 15, 1e-6, 'width after resize');
      close(latToY(b.bottom, z) - latToY(b.top, z), 600 - 1, 1e-6, 'height after resize');

      assert.equal(await call('GetMapTypeId'), 1);
      await call('SetMapTypeId', 3);
      assert.equal(await call('GetMapTypeId'), 1, 'one map type');
      assert.equal(typeof await call('GetVendor'), 'string');
      assert.ok((await call('GetVersion')).length > 0);
      assert.equal(await events(n), n, 'getters raise no event');
      assert.deepEqual(log.foreign, []);
    } finally {
      await page.close();
    }
  });

  test('bad arguments change nothing, throw nothing and raise no event', async () => {
    const { page, log, call, events } = await openPage(pageUrl('OSM_Offline.html', tileFolder));
    try {
      await call('SetZoomLevel', 4, 1);
      await call('SetCenter', 10, 50);
      const n = await events(1);
      const calls = [['SetCenter', [NaN, 1]], ['SetCenter', ['a', 'b']], ['SetCenter', []],
                     ['SetCenter', [Infinity, 0]], ['Pan', [undefined, 3]], ['Pan', [NaN, NaN]],
                     ['SetZoomLevel', [NaN, 1]], ['FitTrack', [1]], ['FitTrack', [NaN, 1, 2, 3]]];
      for (const [fn, args] of calls) await call(fn, ...args);
      assert.equal(await call('GetZoomLevel'), 4);
      assert.equal(await call('GetCenterLng'), 10);
      assert.equal(await call('GetCenterLat'), 50);
      assert.equal(await events(n), n);
      assert.deepEqual(log.foreign, []);
    } finally {
      await page.close();
    }
  });

  test('the view event fires once per round of changes, with bounds already new', async () => {
    const { page, log, events } = await openPage(pageUrl('OSM_Offline.html', tileFolder));
    try {
      await events(0);
      log.events.length = 0;
      // The control reads the bounds when the event arrives: they must be
      // those of the view the changes made.
      const seen = await page.evaluate(() => {
        SetZoomLevel(2, 1); SetCenter(0, 0); Pan(10, 0);
        return new Promise((resolve) => setTimeout(() => resolve(GetLeftBound()), 50));
      });
      assert.equal(await events(1), 1);
      for (const w of EVENT_WORDS) assert.ok(log.events[0].includes(w), log.events[0]);
      close(lngToX(seen, 2), 128 * 4 + 10 - VIEW_W / 2, 1e-6, 'left bound at the event');
    } finally {
      await page.close();
    }
  });

  test('shows each tile of the folder at its place', async () => {
    const { page, log, call, events } = await openPage(pageUrl('OSM_Offline.html', tileFolder));
    try {
      await call('SetZoomLevel', 3, 1);
      await call('SetCenter', 12.0, 40.0);
      await events(1);
      await page.waitForFunction(() => Array.from(document.images).every((i) => i.complete));
      await checkTilesOnScreen(page, 12.0, 40.0, 3);
      assert.ok(log.files.some((f) => f.includes('Karten & #1 %20 +ü/Tiles/3/')), log.files.join('\n'));
      assert.deepEqual(log.foreign, []);
      assert.deepEqual(log.tiles, [], 'no tile from the network');
    } finally {
      await page.close();
    }
  });

  test('the user drags and wheels the map', async () => {
    const { page, call, events } = await openPage(pageUrl('OSM_Offline.html', tileFolder));
    try {
      await call('SetZoomLevel', 4, 1);
      await call('SetCenter', 0, 0);
      let n = await events(1);
      await page.mouse.move(300, 200);
      await page.mouse.down();
      await page.mouse.move(250, 230, { steps: 5 });
      await page.mouse.up();
      n = await events(n + 1);
      assert.ok(n >= 2, 'the drag raised its event');
      // Dragging 50 px west and 30 px south shows what lay east and north.
      close(lngToX(await call('GetCenterLng'), 4), lngToX(0, 4) + 50, 1e-6, 'dragged east');
      close(latToY(await call('GetCenterLat'), 4), latToY(0, 4) - 30, 1e-6, 'dragged north');
      await page.mouse.move(VIEW_W / 2, VIEW_H / 2);
      await page.mouse.wheel(0, -100);
      assert.equal(await events(n + 1), n + 1);
      assert.equal(await call('GetZoomLevel'), 5);
    } finally {
      await page.close();
    }
  });

  test('tile folders as the control writes them', async () => {
    const { page } = await openPage(pageUrl('OSM_Offline.html', tileFolder));
    try {
      const cases = [
        ['file:///C:\\Maps\\a#b%c?d/${z}/${x}/${y}.png', 'file:///C:/Maps/a%23b%25c%3Fd/${z}/${x}/${y}.png'],
        ['file:///\\\\server\\share\\Tiles/${z}/${x}/${y}.png', 'file://server/share/Tiles/${z}/${x}/${y}.png'],
        ['file:///D:\\Kacheln ü+&/${z}/${x}/${y}.png', 'file:///D:/Kacheln ü+&/${z}/${x}/${y}.png'],
        ['https://example.invalid/${z}/${x}/${y}.png', null],
        ['file:///', null],
        ['', null],
      ];
      for (const [value, want] of cases)
        assert.equal(await page.evaluate((v) => NavrelMap.fileTemplate(v), value), want, value);
    } finally {
      await page.close();
    }
  });

  test('without a tile folder the map still answers, and loads nothing', async () => {
    const { page, log, call } = await openPage(pageUrl('OSM_Offline.html'));
    try {
      await call('SetZoomLevel', 3, 1);
      assert.equal(await call('GetZoomLevel'), 3);
      assert.deepEqual(log.foreign, []);
      assert.equal(log.files.filter((f) => f.endsWith('.png')).length, 0);
    } finally {
      await page.close();
    }
  });
});

describe('online page', () => {
  test('takes its tiles from the tile server and nothing else from the network', async () => {
    const { page, log, call, events } = await openPage(pageUrl('OSM.html'));
    try {
      await call('SetZoomLevel', 10, 1);
      await call('SetCenter', 13.4, 52.5);
      await events(1);
      await page.waitForFunction(() => Array.from(document.images).every((i) => i.complete));
      const x = Math.floor(lngToX(13.4, 10) / 256);
      const y = Math.floor(latToY(52.5, 10) / 256);
      assert.ok(log.tiles.some(([tz, tx, ty]) => tz === 10 && tx === x && ty === y), JSON.stringify(log.tiles));
      await checkTilesOnScreen(page, 13.4, 52.5, 10);
      assert.match(await page.textContent('body'), /OpenStreetMap contributors/);
      assert.equal(await call('GetVendor'), 'OpenStreetMap');
      assert.deepEqual(log.foreign, []);
    } finally {
      await page.close();
    }
  });
});

describe('no-connection page', () => {
  test('offers no map functions and loads nothing', async () => {
    const { page, log } = await openPage('file://' + path.join(PAGE_DIR, 'NoInternet.html'));
    try {
      const names = ['SetCenter', 'GetCenterLng', 'GetCenterLat', 'SetZoomLevel', 'GetZoomLevel', 'ZoomIn',
                     'ZoomOut', 'Pan', 'Resize', 'GetLeftBound', 'GetTopBound', 'GetRightBound',
                     'GetBottomBound', 'FitTrack', 'SetMapTypeId', 'GetMapTypeId', 'GetVendor', 'GetVersion'];
      assert.deepEqual(await page.evaluate((list) => list.filter((f) => f in window), names), []);
      assert.match(await page.textContent('body'), /No Internet connection/);
      assert.deepEqual(log.foreign, []);
      assert.deepEqual(log.events, []);
    } finally {
      await page.close();
    }
  });
});
