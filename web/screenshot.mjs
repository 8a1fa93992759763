// Makes the README's pictures of the page: docs/web_page.png (a clipped pair) and
// docs/web_steps.png (Step by Step in the middle of the walk). Run by scripts/web
// --screenshot after the build.
import { serve, launch } from './tests/browser.mjs';

const docs = new URL('../docs/', import.meta.url).pathname;
const server = await serve();
const { browser, close } = await launch();
try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => { throw e; });
  await page.goto(`${server.url}#red=10&red-rot=5,10,15&red-pos=0.1,0,0&blue=9&blue-rot=37,23,61&blue-pos=0.3,0.9,0.2&seed=1`);
  await page.waitForFunction(() => document.getElementById('volume').textContent !== '–');
  await page.screenshot({ path: `${docs}web_page.png` });
  await page.keyboard.press('F2');
  const walk = await page.$$eval('#log li', (lis) => lis.findIndex((li) => li.textContent.startsWith('walk: Fragment') && li.textContent.includes('closed')));
  await page.$$eval('#log li', (lis, i) => lis[Math.max(i, 0)].click(), walk);
  const box = await page.$eval('#steps', (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y + window.scrollY, width: r.width, height: r.height }; });
  await page.screenshot({ path: `${docs}web_steps.png`, clip: box, captureBeyondViewport: true });
} finally {
  await close();
  server.stop();
}
