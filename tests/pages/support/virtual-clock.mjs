// A clock for the page's sequential rules: sleeping moves time on at once, and every step is recorded with
// the time at which it happened.
export function virtualClock(start = 1_000_000) {
    let time = start;
    const events = [];
    return {
        now: () => time,
        sleep: async (ms) => {
            events.push(["sleep", ms]);
            time += ms;
        },
        record: (...event) => events.push(event),
        events,
        elapsed: () => time - start,
    };
}
