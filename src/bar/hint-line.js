// The hint line below the bar strip: every hint the bar page shows, and the one way to show them.

export const HINT = Object.freeze({
    listFailed: "창 조회 오류: ",
    noWindowsAll: "표시할 창이 없습니다.",
    noWindowsRegistered: "등록된 프로그램의 실행 창이 없습니다. (≡ 버튼으로 전체 모드 전환 가능)",
    accessDenied: "⚠ 관리자 권한으로 실행된 창이라 제어 불가 — ⚙ 설정 → '관리자 권한으로 재실행'",
    attachFailed: "배치 오류: ",
    closeFailed: "닫기 오류: ",
    menuFailed: "메뉴 오류: ",
    settingsMissing: "설정 창을 찾을 수 없습니다.",
    settingsFailed: "설정 열기 오류: ",
    dockFailed: "도킹 오류: ",
    minimizeFailed: "최소화 오류: ",
    newBarFailed: "새 창 오류: ",
    warmingUp: "시스템 안정화 대기 중…",
});

// Plain text; an empty text hides the line. A hint lasts until the next one, normally that of the next draw.
export function createHintLine(hint) {
    return function setHint(text) {
        if (hint.textContent !== text) hint.textContent = text;
    };
}
