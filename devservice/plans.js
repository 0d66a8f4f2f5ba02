// Scripted agent plans. Each step call of a task takes the plan's next entry:
//   { action: {...}, needs_confirm?: bool, delay_ms?: n }  -> a "running" answer with that action
//   { status: "done" | "failed" | "stopped" | ..., summary?, reason?, delay_ms? } -> a final answer
// An action's x, y, x2, y2 may be given as "NN%": that share of the capture's width or height.
// `stop` holds fields laid over the answer to a stop call. Past the end of the plan the task is
// done with a fixed summary.

// The demo runs on the person's own screen, so it stays mild: it points, asks and hands over
// rather than typing into whatever has the focus.
export const DEMO_PLAN = Object.freeze({
  steps: [
    { action: { type: 'wait', seconds: 1 } },
    { action: { type: 'move', x: '50%', y: '50%', target: 'وسط صفحه' } },
    { action: { type: 'ask_user', question: 'دوست داری در پایان کار چه پیامی ببینی؟' } },
    { action: { type: 'scroll', x: '50%', y: '50%', direction: 'down', amount: 2, target: 'صفحه' } },
    { action: { type: 'click', x: '50%', y: '50%', target: 'وسط صفحه' }, needs_confirm: true },
    { action: { type: 'handover', message: 'این قسمت را خودت انجام بده و بعد «ادامه» را بزن.' } },
    { status: 'done', summary: 'کار نمونه تمام شد: نشانگر را جابه‌جا کردم، پرسیدم، کلیک کردم و یک قسمت را به خودت سپردم.' },
  ],
});

export const EVERY_KIND_PLAN = Object.freeze({
  steps: [
    { action: { type: 'click', x: 120, y: 80, target: 'دکمه‌ی شروع' } },
    { action: { type: 'double_click', x: 200, y: 150, target: 'پوشه' } },
    { action: { type: 'right_click', x: 220, y: 160, target: 'پوشه' } },
    { action: { type: 'move', x: 300, y: 200 } },
    { action: { type: 'drag', x: 100, y: 100, x2: 400, y2: 300, target: 'پرونده' } },
    { action: { type: 'type', text: 'سلام دنیا' } },
    { action: { type: 'key', keys: 'cmd+shift+t' } },
    { action: { type: 'scroll', x: 300, y: 200, direction: 'down', amount: 5 } },
    { action: { type: 'wait', seconds: 1.5 } },
    { action: { type: 'ask_user', question: 'نام پرونده چه باشد؟' } },
    { action: { type: 'handover', message: 'رمز را خودت وارد کن.' } },
    { action: { type: 'click', x: 500, y: 400, target: 'دکمه‌ی پرداخت' }, needs_confirm: true },
    { status: 'done', summary: 'همه‌ی کارها انجام شد.' },
  ],
});

export const PLANS = { demo: DEMO_PLAN, 'every-kind': EVERY_KIND_PLAN };
